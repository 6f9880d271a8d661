/* Start-up timing helper for bench/startup.
 *
 *   mapwatch --desktop [TIMEOUT]
 *       Waits until a window manager (_NET_SUPPORTING_WM_CHECK) and a tray
 *       (_NET_SYSTEM_TRAY_S0 owner) are up on $DISPLAY.
 *   mapwatch --launch LOGFILE TIMEOUT PROGRAM [ARGS...]
 *       Starts PROGRAM (its output goes to LOGFILE) and waits until one of its
 *       top-level windows (_NET_WM_PID) is listed in _NET_CLIENT_LIST, that is
 *       managed by the window manager, and is viewable. Prints "PID MS": the
 *       process id and the milliseconds from the fork to that moment. The
 *       program is left running.
 *
 * Event driven: it listens to the root's SubstructureNotify and PropertyChange
 * and to each candidate's StructureNotify, so the time is not rounded to a
 * polling interval. Exit status 2 on a timeout, 1 on other failures.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* Windows vanish under us (the program may destroy one while we look). */
static int ignore_errors(Display *d, XErrorEvent *e)
{
    (void)d;
    (void)e;
    return 0;
}

static unsigned long *window_list(Display *d, Window w, Atom prop, unsigned long *count)
{
    Atom type;
    int format;
    unsigned long after;
    unsigned char *data = NULL;
    *count = 0;
    if (XGetWindowProperty(d, w, prop, 0, 65536, False, XA_WINDOW, &type, &format, count, &after, &data) != Success ||
        !data || format != 32) {
        if (data)
            XFree(data);
        *count = 0;
        return NULL;
    }
    return (unsigned long *)data;
}

static long cardinal(Display *d, Window w, Atom prop)
{
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = NULL;
    long value = -1;
    if (XGetWindowProperty(d, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && format == 32 && n == 1)
        value = (long)((unsigned long *)data)[0];
    if (data)
        XFree(data);
    return value;
}

/* Waits for the next X event or until the deadline; 0 on timeout. */
static int wait_event(Display *d, double deadline, XEvent *ev)
{
    while (!XPending(d)) {
        double left = deadline - now_ms();
        if (left <= 0)
            return 0;
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, left > 1000 ? 1000 : (int)left + 1);
    }
    XNextEvent(d, ev);
    return 1;
}

static int desktop_ready(Display *d, Atom wm_check, Atom tray)
{
    unsigned long n;
    unsigned long *w = window_list(d, DefaultRootWindow(d), wm_check, &n);
    int ok = w && n > 0 && XGetSelectionOwner(d, tray) != None;
    if (w)
        XFree(w);
    return ok;
}

static int wait_desktop(Display *d, double timeout_s)
{
    Atom wm_check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom tray = XInternAtom(d, "_NET_SYSTEM_TRAY_S0", False);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, PropertyChangeMask | StructureNotifyMask);
    double deadline = now_ms() + timeout_s * 1e3;
    while (!desktop_ready(d, wm_check, tray)) {
        XEvent ev;
        /* The tray announces itself with a MANAGER client message to the
           root's StructureNotify; a property change marks the window manager. */
        if (!wait_event(d, deadline, &ev))
            return 2;
    }
    return 0;
}

static int launch(Display *d, const char *log, double timeout_s, char **argv)
{
    Window root = DefaultRootWindow(d);
    Atom client_list = XInternAtom(d, "_NET_CLIENT_LIST", False);
    Atom wm_pid = XInternAtom(d, "_NET_WM_PID", False);
    XSelectInput(d, root, SubstructureNotifyMask | PropertyChangeMask);
    XSync(d, False);

    double start = now_ms();
    pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        int fd = open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        close(ConnectionNumber(d));
        execvp(argv[0], argv);
        _exit(127);
    }

    Window candidates[64];
    int ncand = 0;
    double deadline = start + timeout_s * 1e3;
    for (;;) {
        /* The client list tells which windows the manager has taken on. */
        unsigned long n;
        unsigned long *list = window_list(d, root, client_list, &n);
        for (unsigned long i = 0; list && i < n; ++i) {
            int known = 0;
            for (int k = 0; k < ncand; ++k)
                known |= candidates[k] == list[i];
            if (!known && ncand < 64 && cardinal(d, list[i], wm_pid) == pid) {
                candidates[ncand++] = list[i];
                XSelectInput(d, list[i], StructureNotifyMask);
            }
        }
        if (list)
            XFree(list);
        for (int k = 0; k < ncand; ++k) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, candidates[k], &a) && a.map_state == IsViewable) {
                printf("%d %.3f\n", (int)pid, now_ms() - start);
                fflush(stdout);
                return 0;
            }
        }
        XEvent ev;
        if (!wait_event(d, deadline, &ev)) {
            printf("%d timeout\n", (int)pid);
            fflush(stdout);
            return 2;
        }
    }
}

int main(int argc, char **argv)
{
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "mapwatch: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    if (argc >= 2 && strcmp(argv[1], "--desktop") == 0)
        return wait_desktop(d, argc >= 3 ? atof(argv[2]) : 20);
    if (argc >= 5 && strcmp(argv[1], "--launch") == 0)
        return launch(d, argv[2], atof(argv[3]), argv + 4);
    fprintf(stderr, "usage: mapwatch --desktop [TIMEOUT] | --launch LOGFILE TIMEOUT PROGRAM [ARGS...]\n");
    return 1;
}
