// A simulated terminal for the language block and the time, date and
// language page: the shipped images and the terminal's own files in a
// sandbox, stand-ins for the locale tools, setxkbmap, date and the PDF
// reader, the VT configuration store on the sandbox's settings file, and
// the process's locale, environment and time zone given back afterwards.
#pragma once

#include "LocaleStandIn.h"
#include "harness/SandboxRoot.h"
#include "vtconfig/VtConfig.h"

#include <gtest/gtest.h>
#include <gtkmm/fixed.h>
#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelWindowMM.h>

#include <memory>
#include <string>
#include <vector>

namespace regional_test {

// The installed locales of the usual terminal: four languages, English
// twice.
const std::vector<std::string>& terminalLocales();

class LangTerminal : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the installed locales (before anything is built).
    void installLocales(const std::vector<std::string>& installed);
    // Shows the window with what the test put into `layout`.
    void showWindow();

    std::string localeFile() const { return sandbox.readFile("/etc/default/locale"); }
    // "Language" as the settings file holds it now.
    std::string storedLanguage() const;
    std::vector<std::string> keyboardCalls() const { return sandbox.stubCalls("setxkbmap"); }

    testing_harness::SandboxRoot sandbox;
    ProcessLocaleGuard localeGuard;
    QelK::QelGeneralMM context { false, false };
    QelK::QelWindowMM window { &context, 624, 736 };
    Gtk::Fixed layout;
    std::unique_ptr<VTCONF::VtConfig> store;

private:
    bool hadHome_ = false;
    std::string savedHome_;
    bool hadTz_ = false;
    std::string savedTz_;
};

} // namespace regional_test
