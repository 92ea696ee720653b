// Entry and exit trace of the info page's and the licence viewer's methods
// through the toolkit context's debug print (level 1 on entry, -1 on exit),
// which prints only when the toolkit debug option is on. One object at the
// top of a method covers every return.
#pragma once

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class InfoTrace {
public:
    InfoTrace(QelK::QelGeneralMM* general, const char* signature);
    ~InfoTrace();
    InfoTrace(const InfoTrace&) = delete;
    InfoTrace& operator=(const InfoTrace&) = delete;

private:
    QelK::QelGeneralMM* general_;
    const char* signature_;
};

} // namespace dorovozez
