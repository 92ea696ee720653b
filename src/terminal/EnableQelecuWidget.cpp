/*
 * Mirrors the TECU flag file in a check box: the constructor reads the file once to set the box,
 * and each toggle writes the new state back.
 */
#include "terminal/EnableQelecuWidget.h"

#include "system/SystemPath.h"
#include "system/ValueFile.h"
#include "widgets/MethodTrace.h"

#include <cstdio>
#include <string>

namespace dorovozez {

EnableQelecuWidget::EnableQelecuWidget(QelK::QelGeneralMM* general_)
    : general(general_)
    , box(general_)
{
    MethodTrace trace(general, "EnableQelecuWidget::EnableQelecuWidget(QelK::QelGeneralMM*)");
    box.setText("Enable TECU next boot");
    put(box, 0, 0);

    const std::string path = systemPath(FlagPath);
    std::string line;
    // Only a first line of exactly "0" disables; "00", " 0" and "1" all count as enabled.
    switch (readValueLine(path, line)) {
    case ValueFileRead::Unopened:
        std::fprintf(stderr, "Unable to open file: %s\n", path.c_str());
        enabled = true;
        break;
    case ValueFileRead::Empty:
        enabled = true;
        break;
    case ValueFileRead::Line:
        enabled = line != "0";
        break;
    }
    box.setChecked(enabled);
    // Connected after setChecked, so showing the state that was read writes nothing back.
    box.getCheckButton().signal_toggled().connect(
        sigc::mem_fun(*this, &EnableQelecuWidget::on_toggle_event));
}

EnableQelecuWidget::~EnableQelecuWidget() = default;

void EnableQelecuWidget::on_toggle_event()
{
    MethodTrace trace(general, "void EnableQelecuWidget::on_toggle_event()");
    enabled = box.isChecked();
    const std::string path = systemPath(FlagPath);
    // Written without a line end, and flushed at once by writeValueFile's default.
    if (writeValueFile(path, enabled ? "1" : "0") != ValueFileWrite::Written)
        std::fprintf(stderr, "Unable to open file: %s\n", path.c_str());
}

} // namespace dorovozez
