#include "LangTerminal.h"

#include "harness/MainLoop.h"

#include <cstdlib>
#include <ctime>

namespace regional_test {

const std::vector<std::string>& terminalLocales()
{
    static const std::vector<std::string> locales { "de_DE.utf8", "en_GB.utf8", "en_US.utf8",
        "fr_FR.utf8", "it_IT.utf8" };
    return locales;
}

void LangTerminal::SetUp()
{
    const char* home = std::getenv("HOME");
    hadHome_ = home != nullptr;
    // Whether HOME was set at all is kept apart from its value, so TearDown can unset it again
    // instead of leaving it set to an empty string.
    savedHome_ = home != nullptr ? home : "";
    setenv("HOME", "/home/root", 1);
    // TZ is saved though SetUp leaves it alone, so whatever the test's code sets is undone in
    // TearDown.
    const char* tz = std::getenv("TZ");
    hadTz_ = tz != nullptr;
    savedTz_ = tz != nullptr ? tz : "";

    sandbox.installData();
    sandbox.installTerminalFiles();
    installLocales(terminalLocales());
    for (const char* command : { "setxkbmap", "date", "qopdfreader" })
        sandbox.addStubCommand(command);
    store = std::make_unique<VTCONF::VtConfig>();
    window.move(0, 0);
    window.add(layout);
}

void LangTerminal::TearDown()
{
    window.hide();
    store.reset();
    if (hadHome_)
        setenv("HOME", savedHome_.c_str(), 1);
    else
        unsetenv("HOME");
    if (hadTz_)
        setenv("TZ", savedTz_.c_str(), 1);
    else
        unsetenv("TZ");
    // tzset makes the C library read TZ again; without it, time functions would keep using the
    // zone the test left behind.
    tzset();
}

void LangTerminal::installLocales(const std::vector<std::string>& installed)
{
    // Plain `locale` prints these variables, so the terminal starts out in British English, while
    // `locale -a` lists `installed`.
    installLocaleCommand(sandbox, installed, "LANG=en_GB.UTF-8\nLANGUAGE=en_GB:en\nLC_ALL=\n");
}

void LangTerminal::showWindow()
{
    window.show_all();
    // Waits until the window is really mapped, then runs the loop a while longer so events still
    // pending are handled before the test looks.
    ASSERT_TRUE(testing_harness::runMainLoopUntil([this] { return window.is_mapped(); }));
    testing_harness::runMainLoopFor(100);
}

std::string LangTerminal::storedLanguage() const
{
    // A new VtConfig rather than `store`, so the value comes from the settings file and not from
    // what `store` holds in memory.
    VTCONF::VtConfig fresh;
    return fresh.getGeneral(VTCONF::Language);
}

} // namespace regional_test
