/*
 * Builds a row holding one labelled check box at its origin. Each toggle turns the box state into
 * the flag text and writes it to the flag file, after mapping that file's name through systemPath.
 */
#include "terminal/ResetWexWizardWidget.h"

#include "system/SystemPath.h"
#include "system/ValueFile.h"
#include "widgets/MethodTrace.h"

#include <cstdio>
#include <string>

namespace dorovozez {

ResetWexWizardWidget::ResetWexWizardWidget(QelK::QelGeneralMM* general_)
    : general(general_)
    , box(general_)
{
    MethodTrace trace(general, "ResetWexWizardWidget::ResetWexWizardWidget(QelK::QelGeneralMM*)");
    box.setText("Show Startup Wizard next boot");
    box.setLabelColour(Gdk::Color("white"));
    put(box, 0, 0);
    box.getCheckButton().signal_toggled().connect(
        sigc::mem_fun(*this, &ResetWexWizardWidget::on_toggle_event));
}

ResetWexWizardWidget::~ResetWexWizardWidget() = default;

void ResetWexWizardWidget::on_toggle_event()
{
    MethodTrace trace(general, "void ResetWexWizardWidget::on_toggle_event()");
    const std::string path = systemPath(FlagPath);
    // A failed write is only reported on standard error. The box keeps the state the operator gave
    // it, so the page can show a request the file does not hold.
    if (writeValueFile(path, box.isChecked() ? "0" : "1") != ValueFileWrite::Written)
        std::fprintf(stderr, "Unable to open file: %s\n", path.c_str());
}

} // namespace dorovozez
