// Traces a method's entry and exit through the toolkit context's debug
// print (level 1 on entry, -1 on exit), which prints only when the toolkit
// debug option is on. One object at the top of a method covers every return.
#pragma once

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class DebugTrace {
public:
    DebugTrace(QelK::QelGeneralMM* general, const char* signature);
    ~DebugTrace();
    DebugTrace(const DebugTrace&) = delete;
    DebugTrace& operator=(const DebugTrace&) = delete;

private:
    QelK::QelGeneralMM* general_;
    const char* signature_;
};

} // namespace dorovozez
