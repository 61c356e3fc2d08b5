/* Measures a program from outside, on the X server it draws on: starts it,
 * reports the time to its main window's first painted frame (the first
 * DAMAGE report on the window after its first Expose) and the CPU time the
 * process used until then; with --close, also asks the window manager to
 * close the window (_NET_CLOSE_WINDOW) after a pause and reports the time
 * from that request to the process's end. The program needs no hook.
 *
 * With --shot FILE it also writes the window's content at that first frame
 * to FILE (binary PPM), to compare the first frames of two builds.
 *
 * With --watch SECONDS it instead lists, after the first frame, every area
 * of the window repainted during that time (how often, and its size): what
 * an idle program redraws.
 *
 * Usage: frame_probe [--close PAUSE_MS | --watch S] [--shot FILE] [--timeout S] --
 *        program [args...]
 * Prints one line: first_frame_ms=... cpu_ms=... frame=WxH window=WxH
 * [close_to_exit_ms=... exit=...]. Exit code 3: the window was shown before
 * the probe could watch it (a loaded machine), the run must be made again.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAX_WINDOWS 64

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* CPU time of every thread of the process so far, in nanoseconds from
 * /proc/PID/task/TID/schedstat (the clock ticks of /proc/PID/stat are 10 ms). */
static double cpu_ms(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks)
        return -1;
    double total = 0;
    struct dirent* entry;
    while ((entry = readdir(tasks)) != NULL) {
        if (entry->d_name[0] == '.')
            continue;
        char stat_path[320];
        snprintf(stat_path, sizeof stat_path, "/proc/%d/task/%s/schedstat", (int)pid,
                 entry->d_name);
        FILE* f = fopen(stat_path, "r");
        unsigned long long on_cpu = 0;
        if (f) {
            if (fscanf(f, "%llu", &on_cpu) == 1)
                total += on_cpu / 1e6;
            fclose(f);
        }
    }
    closedir(tasks);
    return total;
}

static int viewable(Display* d, Window w) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
}

static int ignore_errors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0; /* windows may vanish between an event and our request */
}

static long window_pid(Display* d, Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = *(long*)data;
    if (data)
        XFree(data);
    return pid;
}

/* Waits for the next X event, at most until the deadline; 0 on time-out. */
static int next_event(Display* d, XEvent* event, double deadline) {
    while (!XPending(d)) {
        double left = deadline - now_ms();
        if (left <= 0)
            return 0;
        struct pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, left > 100 ? 100 : (int)left + 1);
    }
    XNextEvent(d, event);
    return 1;
}

/* Every damaged rectangle of the window for some seconds, grouped by place. */
static void watch_repaints(Display* d, Window w, int damage_event, double seconds) {
    struct {
        XRectangle r;
        int count;
    } areas[256];
    int n = 0;
    Damage damage = XDamageCreate(d, w, XDamageReportRawRectangles);
    const double end = now_ms() + seconds * 1000;
    XEvent event;
    while (next_event(d, &event, end)) {
        if (event.type != damage_event + XDamageNotify)
            continue;
        XRectangle r = ((XDamageNotifyEvent*)&event)->area;
        int k = 0;
        while (k < n && memcmp(&areas[k].r, &r, sizeof r) != 0)
            ++k;
        if (k == n && n < 256)
            areas[n++].r = r, areas[k].count = 0;
        if (k < n)
            ++areas[k].count;
    }
    XDamageDestroy(d, damage);
    printf("\n");
    for (int k = 0; k < n; ++k)
        printf("repainted %dx%d at %d,%d: %.2f/s\n", areas[k].r.width, areas[k].r.height,
               areas[k].r.x, areas[k].r.y, areas[k].count / seconds);
}

/* The window's pixels as a binary PPM. */
static void write_shot(Display* d, Window w, const char* path) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, w, &attributes))
        return;
    XImage* image =
        XGetImage(d, w, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    FILE* f = image ? fopen(path, "wb") : NULL;
    if (f) {
        fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const unsigned char rgb[3] = {(unsigned char)((p & image->red_mask) >> 16),
                                              (unsigned char)((p & image->green_mask) >> 8),
                                              (unsigned char)(p & image->blue_mask)};
                fwrite(rgb, 1, 3, f);
            }
        fclose(f);
    }
    if (image)
        XDestroyImage(image);
}

static void usage(void) {
    fprintf(stderr, "usage: frame_probe [--close PAUSE_MS | --watch S] [--shot FILE] "
                    "[--timeout S] -- program [args...]\n");
    exit(2);
}

int main(int argc, char** argv) {
    int close_pause = -1;
    double watch_s = 0;
    double timeout_s = 60;
    const char* shot = NULL;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (strcmp(argv[i], "--close") == 0 && i + 1 < argc)
            close_pause = atoi(argv[++i]);
        else if (strcmp(argv[i], "--watch") == 0 && i + 1 < argc)
            watch_s = atof(argv[++i]);
        else if (strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot = argv[++i];
        else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
            timeout_s = atof(argv[++i]);
        else
            usage();
    }
    if (i + 1 >= argc)
        usage();
    char** program = argv + i + 1;

    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "frame_probe: cannot open the display\n");
        return 1;
    }
    int damage_event, damage_error;
    if (!XDamageQueryExtension(d, &damage_event, &damage_error)) {
        fprintf(stderr, "frame_probe: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    /* The probe must see each new window before it is shown, also on a
     * loaded machine: it runs ahead of the others, the program does not. */
    setpriority(PRIO_PROCESS, 0, -10);
    const pid_t parent = getpid();
    const double started = now_ms();
    pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        /* Nothing outlives the probe. */
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        setpriority(PRIO_PROCESS, 0, 0);
        close(ConnectionNumber(d));
        execvp(program[0], program);
        _exit(127);
    }

    /* Every new top-level window is watched; the program's first one to be
     * exposed is its main window. */
    Damage damages[MAX_WINDOWS];
    int watched = 0;
    Window main_window = None;
    int exposed = 0;
    double frame_at = -1, frame_cpu = -1;
    XRectangle frame_area = {0, 0, 0, 0}, window_size = {0, 0, 0, 0};
    const double deadline = started + timeout_s * 1000;
    XEvent event;
    while (frame_at < 0) {
        if (!next_event(d, &event, deadline)) {
            fprintf(stderr, "frame_probe: no frame within %.0f s\n", timeout_s);
            kill(child, SIGKILL);
            waitpid(child, NULL, 0);
            return 1;
        }
        if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
            !event.xcreatewindow.override_redirect && watched < MAX_WINDOWS) {
            Window w = event.xcreatewindow.window;
            XSelectInput(d, w, ExposureMask);
            Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
            if (!viewable(d, w)) {
                damages[watched++] = damage;
                continue;
            }
            /* Already shown: the window manager's frame, which it maps at
             * once, or the program's window shown before the probe could
             * watch it, and then this run says nothing. */
            XDamageDestroy(d, damage);
            if (window_pid(d, w) == child) {
                fprintf(stderr, "frame_probe: window shown before it was watched\n");
                kill(child, SIGKILL);
                waitpid(child, NULL, 0);
                return 3;
            }
        } else if (event.type == Expose && main_window == None) {
            if (window_pid(d, event.xexpose.window) == child) {
                main_window = event.xexpose.window;
                exposed = 1;
            }
        } else if (event.type == damage_event + XDamageNotify) {
            XDamageNotifyEvent* e = (XDamageNotifyEvent*)&event;
            if (exposed && e->drawable == main_window) {
                frame_at = now_ms();
                frame_cpu = cpu_ms(child);
                if (shot)
                    write_shot(d, main_window, shot);
                frame_area = e->area;
                window_size = e->geometry;
            } else {
                XDamageSubtract(d, e->damage, None, None);
            }
        }
    }
    for (int k = 0; k < watched; ++k)
        XDamageDestroy(d, damages[k]);
    XSync(d, False);
    /* The damaged area tells whether the first frame covered the window. */
    printf("first_frame_ms=%.2f cpu_ms=%.1f frame=%dx%d window=%dx%d", frame_at - started,
           frame_cpu, frame_area.width, frame_area.height, window_size.width, window_size.height);

    if (watch_s > 0) {
        watch_repaints(d, main_window, damage_event, watch_s);
        kill(child, SIGKILL);
        waitpid(child, NULL, 0);
        return 0;
    }
    if (close_pause < 0) {
        kill(child, SIGKILL);
        waitpid(child, NULL, 0);
        printf("\n");
        return 0;
    }

    usleep((useconds_t)close_pause * 1000);
    XEvent request;
    memset(&request, 0, sizeof request);
    request.xclient.type = ClientMessage;
    request.xclient.window = main_window;
    request.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = 2; /* from a pager: a direct user request */
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(d);
    const double asked = now_ms();
    /* A process descriptor becomes readable when the process ends. */
    struct pollfd end = {(int)syscall(SYS_pidfd_open, child, 0), POLLIN, 0};
    if (end.fd < 0 || poll(&end, 1, (int)(timeout_s * 1000)) != 1) {
        fprintf(stderr, "frame_probe: still running %.0f s after the close\n", timeout_s);
        kill(child, SIGKILL);
        waitpid(child, NULL, 0);
        return 1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double ended = now_ms();
    printf(" close_to_exit_ms=%.2f exit=%d\n", ended - asked,
           WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    XCloseDisplay(d);
    return 0;
}
