// A method's entry and exit in the toolkit context's debug trace (level 1
// on entry, -1 on exit), which prints only while the toolkit debug option
// is on. One object at the top of a method covers every way out of it.
#pragma once

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class MethodTrace {
public:
    // Without a context nothing is traced.
    MethodTrace(QelK::QelGeneralMM* context, const char* signature);
    ~MethodTrace();
    MethodTrace(const MethodTrace&) = delete;
    MethodTrace& operator=(const MethodTrace&) = delete;

private:
    QelK::QelGeneralMM* context_;
    const char* signature_;
};

} // namespace dorovozez
