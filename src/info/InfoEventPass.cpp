/*
 * Dispatches pending GTK events without blocking, checking a monotonic deadline (budgetMs
 * converted to microseconds) before each one.
 */
#include "info/InfoEventPass.h"

#include <glib.h>
#include <gtk/gtk.h>

namespace dorovozez {

bool passPendingEvents(int budgetMs)
{
    const gint64 deadline = g_get_monotonic_time() + gint64(budgetMs) * 1000;
    while (gtk_events_pending()) {
        if (g_get_monotonic_time() >= deadline)
            return false;
        gtk_main_iteration_do(FALSE);
    }
    return true;
}

} // namespace dorovozez
