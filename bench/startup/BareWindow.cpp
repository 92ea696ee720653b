// The floor for start-up: a gtkmm 2.4 program that maps one undecorated
// 96 x 96 window, as the configuration button is.
#include <gtkmm/main.h>
#include <gtkmm/window.h>

int main(int argc, char** argv)
{
    Gtk::Main kit(argc, argv);
    Gtk::Window window;
    window.set_title("bare_sw");
    window.set_size_request(96, 96);
    window.set_decorated(false);
    window.show();
    Gtk::Main::run();
    return 0;
}
