// Entry and exit trace of the manual viewer's and the embedded working-set
// page's methods through the toolkit context's debug print (level 1 on
// entry, -1 on exit), which prints only when the toolkit debug option is on.
// One object at the top of a method covers every return.
#pragma once

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class PdfTrace {
public:
    PdfTrace(QelK::QelGeneralMM* general, const char* signature);
    ~PdfTrace();
    PdfTrace(const PdfTrace&) = delete;
    PdfTrace& operator=(const PdfTrace&) = delete;

private:
    QelK::QelGeneralMM* general_;
    const char* signature_;
};

} // namespace dorovozez
