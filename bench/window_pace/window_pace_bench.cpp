// window-pace-bench: plays the intro in real windows on the X server named
// by DISPLAY and times what the screen shows, read back from the server
// itself (MIT-SHM grabs of a few rows, polled about every half millisecond):
//
//  - at each window size: the DOS screen's fade-out, the picture's paced
//    fade-in, the curtain wipe and the credits' fade-in, each as a straight
//    line fitted through the moments its steps first appeared (a fade's
//    step from the rows' brightness against its end, a wipe step from the
//    column pair that went black), against the ideal: one 70 Hz refresh a
//    step for the unpaced fades, 20 ms for the paced one, 7 ms for the
//    wipe; and the intro's CPU time per refresh meanwhile;
//  - the CPU the intro takes during each key wait, and its peak memory;
//  - the time from start to the first non-black frame, the intro's and
//    (with --dosbox) DOSBox's, started one after the other, medians.
//
// With --dosbox-run CONF it times the same four phases in DOSBox's window
// instead, N runs: DOSBox started with CONF, whose start-up commands run
// INTRO.EXE under KEYWRAP /H, which holds the DOS screen and each key wait
// still for a second and answers the waits itself.
//
// Usage: window-pace-bench [--sizes WxH,...] [--runs N] [--wait-seconds S]
//                          [--timeline] [--dosbox CONF [--dos-program EXE]] INTRO
//        window-pace-bench --dosbox-run CONF [--runs N] [--timeline]
// --timeline lists every screen change seen (time, the intro's CPU time,
// the rows' brightness) on stderr.
// The X server must be at least as large as the largest size; no window
// manager (the windows are placed at 0,0 and grabbed from the root).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pace_analysis.h"

extern char** environ;

namespace {

using pace::AllDark;
using pace::Brightness;
using pace::kRowFractions;
using pace::kRows;
using pace::Phase;
using pace::Recording;
using pace::Sample;

double NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void SleepMs(double ms) {
    timespec ts{static_cast<time_t>(ms / 1e3), static_cast<long>(std::fmod(ms, 1e3) * 1e6)};
    nanosleep(&ts, nullptr);
}

int ignoredErrors = 0;
int IgnoreXError(Display*, XErrorEvent*) {
    ++ignoredErrors;
    return 0;
}

// CPU time of every thread of `pid` so far, in ms (the scheduler's own
// nanosecond count, not the 10 ms ticks of /proc/PID/stat).
double CpuMs(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(dir.c_str());
    if (tasks == nullptr) return 0;
    double total = 0;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        FILE* f = fopen((dir + "/" + entry->d_name + "/schedstat").c_str(), "r");
        if (f == nullptr) continue;
        unsigned long long ns = 0;
        if (fscanf(f, "%llu", &ns) == 1) total += ns / 1e6;
        fclose(f);
    }
    closedir(tasks);
    return total;
}

long PeakKb(pid_t pid) {
    FILE* f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (f == nullptr) return 0;
    char line[256];
    long kb = 0;
    while (fgets(line, sizeof line, f) != nullptr) {
        if (strncmp(line, "VmHWM:", 6) == 0) kb = atol(line + 6);
    }
    fclose(f);
    return kb;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e) envStore.push_back(*e);
    for (const std::string& e : extraEnv) envStore.push_back(e);
    std::vector<char*> env;
    for (std::string& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid, int signal) {
    kill(pid, signal);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        SleepMs(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// An XShm image of `width` x `height` pixels, 32 bits each.
struct Grab {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
};

class XScreenReader {
public:
    bool Open() {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) return false;
        XSetErrorHandler(IgnoreXError);
        root_ = DefaultRootWindow(display_);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
        return XShmQueryExtension(display_) == True && DefaultDepth(display_, DefaultScreen(display_)) >= 24;
    }

    bool MakeGrab(Grab& grab, int width, int height) {
        FreeGrab(grab);
        Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
        grab.image = XShmCreateImage(display_, visual, DefaultDepth(display_, DefaultScreen(display_)), ZPixmap,
                                     nullptr, &grab.shm, width, height);
        if (grab.image == nullptr) return false;
        grab.shm.shmid = shmget(IPC_PRIVATE, grab.image->bytes_per_line * height, IPC_CREAT | 0600);
        grab.shm.shmaddr = grab.image->data = static_cast<char*>(shmat(grab.shm.shmid, nullptr, 0));
        grab.shm.readOnly = False;
        XShmAttach(display_, &grab.shm);
        XSync(display_, False);
        shmctl(grab.shm.shmid, IPC_RMID, nullptr);
        return true;
    }

    void FreeGrab(Grab& grab) {
        if (grab.image == nullptr) return;
        XShmDetach(display_, &grab.shm);
        XDestroyImage(grab.image);
        shmdt(grab.shm.shmaddr);
        grab.image = nullptr;
    }

    // The screen's pixels at (x, y) into `grab`; false if the server refused.
    bool Take(Grab& grab, int x, int y) {
        const int before = ignoredErrors;
        XShmGetImage(display_, root_, grab.image, x, y, AllPlanes);
        return ignoredErrors == before;
    }

    // Drops the events queued so far.
    void Drain() {
        while (XPending(display_) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
        }
    }

    // The next top-level window mapped, at least 100x100; 0 on time-out.
    Window AwaitMap(double untilMs) {
        while (NowMs() < untilMs) {
            while (XPending(display_) > 0) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type != MapNotify || e.xmap.event != root_) continue;
                XWindowAttributes a;
                if (XGetWindowAttributes(display_, e.xmap.window, &a) != 0 && a.c_class == InputOutput &&
                    a.width >= 100 && a.height >= 100) {
                    return e.xmap.window;
                }
            }
            SleepMs(0.1);
        }
        return 0;
    }

    bool Geometry(Window w, int& x, int& y, int& width, int& height) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, w, &a) == 0) return false;
        x = a.x;
        y = a.y;
        width = a.width;
        height = a.height;
        return true;
    }

    void Place(Window w, int width, int height) {
        XMoveResizeWindow(display_, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display_, False);
    }

    void Key(Window w, KeySym sym) {
        for (int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.display = display_;
            e.xkey.window = w;
            e.xkey.root = root_;
            e.xkey.subwindow = None;
            e.xkey.time = CurrentTime;
            e.xkey.same_screen = True;
            e.xkey.keycode = XKeysymToKeycode(display_, sym);
            XSendEvent(display_, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
        }
        XFlush(display_);
    }

private:
    Display* display_ = nullptr;
    Window root_ = 0;
};

bool AnyLit(const Grab& grab) {
    const XImage* im = grab.image;
    for (int y = 0; y < im->height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(im->data + y * im->bytes_per_line);
        for (int x = 0; x < im->width; ++x) {
            if ((row[x] & 0xFFFFFF) != 0) return true;
        }
    }
    return false;
}

// The watched rows, each `pixels.size() / kRows` pixels wide from column
// `x`, grabbed into `pixels` one after the other as 0xRRGGBB; false when
// the server refused a grab.
bool TakeRows(XScreenReader& screen, Grab (&rows)[kRows], int x, const int (&rowsAt)[kRows],
              std::vector<uint32_t>& pixels) {
    const size_t width = pixels.size() / kRows;
    bool grabbed = true;
    for (int r = 0; r < kRows; ++r) {
        grabbed &= screen.Take(rows[r], x, rowsAt[r]);
        memcpy(&pixels[r * width], rows[r].image->data, 4 * width);
    }
    if (!grabbed) return false;
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return true;
}

// --timeline: every screen change of a run, on stderr.
void PrintTimeline(const std::vector<Sample>& samples) {
    for (const Sample& sample : samples) {
        fprintf(stderr, "%9.2f ms  cpu %8.2f  brightness %llu\n", sample.ms, sample.cpuMs,
                static_cast<unsigned long long>(Brightness(sample.pixels)));
    }
}

// DOSBox writes its own configuration into $HOME: the folder of the one
// it is handed, as an environment entry.
std::string DosboxHome(const std::string& conf) { return "HOME=" + conf.substr(0, conf.find_last_of('/') + 1); }

// Start to the first non-black pixel in the top third of the program's
// window, in ms; negative when none came within 5 s.
double FirstFrameMs(XScreenReader& screen, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    int stopSignal) {
    screen.Drain();
    const double start = NowMs();
    const pid_t pid = Spawn(argv, env);
    if (pid < 0) return -1;
    double took = -1;
    const Window w = screen.AwaitMap(start + 5000);
    Grab grab;
    int gw = 0, gh = 0;
    while (w != 0 && NowMs() < start + 5000) {
        int x, y, width, height;
        if (!screen.Geometry(w, x, y, width, height)) break;
        if (width != gw || height / 3 != gh) {
            gw = width;
            gh = height / 3;
            screen.MakeGrab(grab, gw, gh);
        }
        if (screen.Take(grab, x, y) && AnyLit(grab)) {
            took = NowMs() - start;
            break;
        }
    }
    screen.FreeGrab(grab);
    Stop(pid, stopSignal);
    return took;
}

void PrintPhase(const char* size, const Phase& p) {
    const double measured = p.fit.stepMs * p.steps;
    const double ideal = p.idealStepMs * p.steps;
    printf("%-10s %-22s %8.1f ms %8.1f ms %+6.1f%%   %3d/%-3d %6.2f ms\n", size, p.name, measured, ideal,
           ideal > 0 ? 100 * (measured - ideal) / ideal : 0, p.seen, p.expected, p.cpuPerFrameMs);
}

struct RunResult {
    bool ok = false;
    std::vector<Phase> phases;
    double wait1CpuPercent = -1, wait2CpuPercent = -1;
    long peakKb = 0;
    int width = 0, height = 0;
};

// Where the run is watched: the window, and the 4:3 area the host draws
// into within it.
struct Placement {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    int ax = 0, ay = 0, aw = 0, ah = 0;
};

// Sizes the window to width x height at 0,0 (0 x 0: leaves it as the
// program made it) and finds its area; false, said on stderr, when the
// window would not take the size.
bool PlaceWindow(XScreenReader& screen, Window w, int width, int height, Placement& at) {
    // The program may still be sizing its window when it maps it: ask
    // again until the size has held for 50 ms.
    for (int attempt = 0, held = 0; width > 0 && attempt < 80 && held < 2; ++attempt) {
        if (screen.Geometry(w, at.wx, at.wy, at.ww, at.wh) && at.ww == width && at.wh == height && at.wx == 0 &&
            at.wy == 0) {
            ++held;
        } else {
            held = 0;
            screen.Place(w, width, height);
        }
        SleepMs(25);
    }
    if (!screen.Geometry(w, at.wx, at.wy, at.ww, at.wh) || (width > 0 && (at.ww != width || at.wh != height))) {
        fprintf(stderr, "the window is %dx%d, not %dx%d\n", at.ww, at.wh, width, height);
        return false;
    }
    at.aw = at.ww;
    at.ah = at.ww * 3 / 4;
    if (at.ww * 3 > at.wh * 4) {
        at.ah = at.wh;
        at.aw = at.wh * 4 / 3;
    }
    at.ax = at.wx + (at.ww - at.aw) / 2;
    at.ay = at.wy + (at.wh - at.ah) / 2;
    return true;
}

// Grabs the watched rows of the area about every half millisecond until the
// program ends, keeping each screen change, and presses a key at each key
// wait once its screen has settled, held `waitSeconds` (measuring the CPU
// it takes meanwhile, and at the second the peak memory). True when the
// run went through both key waits to its end.
bool RecordRun(XScreenReader& screen, pid_t pid, Window w, const Placement& at, double start, double waitSeconds,
               Recording& run, RunResult& result) {
    int rowsAt[kRows];
    for (int r = 0; r < kRows; ++r) rowsAt[r] = at.ay + static_cast<int>(kRowFractions[r] * at.ah);
    Grab rows[kRows];
    for (Grab& g : rows) screen.MakeGrab(g, at.aw, 1);
    run.areaWidth = at.aw;

    std::vector<Sample>& samples = run.samples;
    std::vector<uint32_t> pixels(kRows * static_cast<size_t>(at.aw));
    int phase = 0;  // 0 before the first key, 1 before the second, 2 done
    bool ok = false;
    bool sawBlack = false;
    double settledAt = -1, waitCpu0 = 0, waitT0 = 0;
    while (NowMs() < start + 60000) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            ok = phase == 2;
            break;
        }
        const bool grabbed = TakeRows(screen, rows, at.ax, rowsAt, pixels);
        const double t = NowMs() - start;
        if (!grabbed) {
            SleepMs(0.5);
            continue;
        }
        if (samples.empty() || samples.back().pixels != pixels) {
            samples.push_back(Sample{t, CpuMs(pid), pixels});
            settledAt = -1;
            if (AllDark(pixels)) sawBlack = true;
        }
        // A wait has settled once its screen has held still, lit, for 0.6 s
        // after a black one.
        const bool still = t - samples.back().ms > 600 && sawBlack && !AllDark(samples.back().pixels);
        if (phase < 2 && still) {
            if (settledAt < 0) {
                settledAt = t;
                waitCpu0 = CpuMs(pid);
                waitT0 = NowMs();
            } else if (t - settledAt >= waitSeconds * 1000) {
                const double percent = 100 * (CpuMs(pid) - waitCpu0) / (NowMs() - waitT0);
                if (waitSeconds > 0) (phase == 0 ? result.wait1CpuPercent : result.wait2CpuPercent) = percent;
                if (phase == 1) result.peakKb = PeakKb(pid);
                int nx = 0, ny = 0, nw = 0, nh = 0;
                if (!screen.Geometry(w, nx, ny, nw, nh) || nx != at.wx || ny != at.wy || nw != at.ww || nh != at.wh) {
                    fprintf(stderr, "the window moved or changed size during the run (%dx%d at %d,%d)\n", nw, nh, nx,
                            ny);
                    break;
                }
                (phase == 0 ? run.key1 : run.key2) = samples.size() - 1;
                if (phase == 0) {
                    run.key1Ms = NowMs() - start;
                    run.key1CpuMs = CpuMs(pid);
                }
                screen.Key(w, XK_space);
                sawBlack = false;
                settledAt = -1;
                ++phase;
            }
        }
        SleepMs(0.4);
    }
    for (Grab& g : rows) screen.FreeGrab(g);
    if (!ok) {
        fprintf(stderr, "run at %dx%d: stopped at key %d after %zu screens (%d X errors)\n", at.ww, at.wh, phase + 1,
                samples.size(), ignoredErrors);
    }
    return ok;
}

// One whole run in a window of width x height (0 x 0: the window's own
// size), each key wait held `waitSeconds` past the moment it settles.
RunResult PlayRun(XScreenReader& screen, const std::string& intro, int width, int height, double waitSeconds,
                  bool timeline, const std::string& look) {
    RunResult result;
    screen.Drain();
    const double start = NowMs();
    // --exit: the program ends with the run instead of waiting at the DOS
    // prompt it returns to.
    std::vector<std::string> argv = {intro, "--exit"};
    if (!look.empty()) argv.insert(argv.end(), {"--look", look});
    const pid_t pid = Spawn(argv, {});
    if (pid < 0) return result;
    const Window w = screen.AwaitMap(start + 5000);
    Placement at;
    Recording run;
    if (w == 0 || !PlaceWindow(screen, w, width, height, at) ||
        !RecordRun(screen, pid, w, at, start, waitSeconds, run, result)) {
        Stop(pid, SIGKILL);
        return result;
    }
    result.ok = true;
    result.width = at.ww;
    result.height = at.wh;
    if (timeline) PrintTimeline(run.samples);
    result.phases = AnalyseRun(run, width == 0);
    return result;
}

// Grabs DOSBox's window as RecordRun grabs the intro's, at rows half way
// down lines of its unscaled 8-line font (not on a glyph's empty top line),
// across the widest its window gets (720 pixels in its text modes, 640 in
// mode 13h). Every lit screen that stands 0.6 s is one KEYWRAP held (or
// DOSBox's own start-up screen): the last three are the DOS screen, the
// picture and the credits. True when DOSBox ended after three.
bool RecordDosboxRun(XScreenReader& screen, pid_t pid, Window w, double start, Recording& run) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    if (!screen.Geometry(w, wx, wy, ww, wh)) return false;
    int rowsAt[kRows];
    for (int r = 0; r < kRows; ++r) rowsAt[r] = wy + static_cast<int>(kRowFractions[r] * wh) / 8 * 8 + 4;
    Grab rows[kRows];
    for (Grab& g : rows) screen.MakeGrab(g, ww, 1);
    run.areaWidth = ww;
    std::vector<Sample>& samples = run.samples;
    std::vector<uint32_t> pixels(kRows * static_cast<size_t>(ww));
    std::vector<size_t> holds;
    std::vector<int> holdWidths;
    bool ended = false;
    while (NowMs() < start + 90000) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            ended = true;
            break;
        }
        const bool grabbed = TakeRows(screen, rows, wx, rowsAt, pixels);
        const double t = NowMs() - start;
        if (!grabbed) {
            SleepMs(0.5);
            continue;
        }
        if (samples.empty() || samples.back().pixels != pixels) samples.push_back(Sample{t, CpuMs(pid), pixels});
        if (t - samples.back().ms > 600 && !AllDark(samples.back().pixels) &&
            (holds.empty() || holds.back() != samples.size() - 1)) {
            int nx = 0, ny = 0, nw = 0, nh = 0;
            screen.Geometry(w, nx, ny, nw, nh);
            holds.push_back(samples.size() - 1);
            holdWidths.push_back(nw);
        }
        SleepMs(0.4);
    }
    for (Grab& g : rows) screen.FreeGrab(g);
    const size_t n = holds.size();
    if (!ended || n < 3 || holds[n - 2] + 1 >= samples.size()) {
        fprintf(stderr, "DOSBox run: %s after %zu screens and %zu held ones\n", ended ? "ended" : "timed out",
                samples.size(), n);
        return false;
    }
    run.dosScreen = holds[n - 3];
    run.key1 = holds[n - 2];
    run.key2 = holds[n - 1];
    run.pictureWidth = holdWidths[n - 2];
    // The wipe's first store ends the picture's hold.
    run.key1Ms = samples[run.key1 + 1].ms;
    run.key1CpuMs = samples[run.key1 + 1].cpuMs;
    return true;
}

// One run of DOSBox with the configuration `conf`, timed as PlayRun times
// the intro's window.
RunResult PlayDosboxRun(XScreenReader& screen, const std::string& conf, bool timeline) {
    RunResult result;
    screen.Drain();
    const double start = NowMs();
    const pid_t pid = Spawn({"dosbox", "-conf", conf}, {"SDL_AUDIODRIVER=dummy", DosboxHome(conf)});
    if (pid < 0) return result;
    const Window w = screen.AwaitMap(start + 5000);
    Recording run;
    if (w == 0 || !RecordDosboxRun(screen, pid, w, start, run)) {
        Stop(pid, SIGKILL);
        return result;
    }
    result.ok = true;
    if (timeline) PrintTimeline(run.samples);
    result.phases = AnalyseRun(run, true);
    return result;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<int, int>> sizes = {{320, 240}, {960, 720}, {1920, 1440}, {2560, 1920}};
    int runs = 10;
    double waitSeconds = 10;
    std::string dosboxConf, dosProgram, dosboxRun, intro, look;
    bool timeline = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sizes" && i + 1 < argc) {
            sizes.clear();
            for (const char* p = argv[++i]; *p != 0;) {
                char* end;
                const int w = static_cast<int>(strtol(p, &end, 10));
                const int h = *end == 'x' ? static_cast<int>(strtol(end + 1, &end, 10)) : 0;
                sizes.emplace_back(w, h);
                p = *end == ',' ? end + 1 : end;
                if (*end != ',' && *end != 0) break;
            }
        } else if (a == "--runs" && i + 1 < argc) {
            runs = atoi(argv[++i]);
        } else if (a == "--wait-seconds" && i + 1 < argc) {
            waitSeconds = atof(argv[++i]);
        } else if (a == "--dosbox" && i + 1 < argc) {
            dosboxConf = argv[++i];
        } else if (a == "--dosbox-run" && i + 1 < argc) {
            dosboxRun = argv[++i];
        } else if (a == "--look" && i + 1 < argc) {
            look = argv[++i];
        } else if (a == "--timeline") {
            timeline = true;
        } else if (a == "--dos-program" && i + 1 < argc) {
            dosProgram = argv[++i];
        } else if (a[0] != '-' && intro.empty()) {
            intro = a;
        } else {
            fprintf(
                stderr,
                "usage: %s [--sizes WxH,...] [--runs N] [--wait-seconds S] [--timeline] [--look LOOK] [--dosbox CONF "
                "[--dos-program EXE]] INTRO\n       %s --dosbox-run CONF [--runs N] [--timeline]\n",
                argv[0], argv[0]);
            return 2;
        }
    }
    if (!dosboxRun.empty()) {
        XScreenReader screen;
        if (!screen.Open()) {
            fprintf(stderr, "%s: no 24-bit X display with MIT-SHM\n", argv[0]);
            return 1;
        }
        printf("%-10s %-22s %11s %11s %7s   %-7s %s\n", "run", "phase", "measured", "ideal", "error", "steps",
               "CPU/refresh");
        int failed = 0;
        for (int i = 0; i < std::max(runs, 1); ++i) {
            if (i > 0) SleepMs(300);
            const RunResult r = PlayDosboxRun(screen, dosboxRun, timeline);
            char name[32];
            snprintf(name, sizeof name, "DOSBox %d", i + 1);
            if (!r.ok) {
                printf("%-10s the run did not complete\n", name);
                ++failed;
                continue;
            }
            for (const Phase& p : r.phases) PrintPhase(name, p);
        }
        return failed == 0 ? 0 : 1;
    }
    if (intro.empty()) {
        fprintf(stderr, "%s: no intro program given\n", argv[0]);
        return 2;
    }
    XScreenReader screen;
    if (!screen.Open()) {
        fprintf(stderr, "%s: no 24-bit X display with MIT-SHM (DISPLAY=%s)\n", argv[0],
                getenv("DISPLAY") ? getenv("DISPLAY") : "");
        return 1;
    }
    int failures = 0;

    if (waitSeconds > 0 || !sizes.empty()) {
        printf("%-10s %-22s %11s %11s %7s   %-7s %s\n", "window", "phase", "measured", "ideal", "error", "steps",
               "CPU/refresh");
    }
    // First in the window's own size, holding each key wait (when asked
    // to time them): the DOS screen's fade-out starts as the window
    // appears, before a resize could take hold, so it is timed only here.
    if (waitSeconds > 0) {
        const RunResult r = PlayRun(screen, intro, 0, 0, waitSeconds, timeline, look);
        if (r.ok) {
            char size[32];
            snprintf(size, sizeof size, "%dx%d", r.width, r.height);
            for (const Phase& p : r.phases) PrintPhase(size, p);
        } else {
            printf("own size   the run did not complete\n");
            ++failures;
        }
        if (r.ok) {
            printf("%-10s key waits of %.0f s: CPU %.2f%% at the picture, %.2f%% at the credits; peak memory %ld MB\n",
                   "", waitSeconds, r.wait1CpuPercent, r.wait2CpuPercent, r.peakKb / 1024);
        }
    }
    for (const auto& [w, h] : sizes) {
        SleepMs(300);
        const RunResult r = PlayRun(screen, intro, w, h, 0, timeline, look);
        char size[32];
        snprintf(size, sizeof size, "%dx%d", w, h);
        if (!r.ok) {
            printf("%-10s the run did not complete\n", size);
            ++failures;
            continue;
        }
        for (const Phase& p : r.phases) PrintPhase(size, p);
    }

    if (runs > 0) {
        std::vector<double> ours, peer;
        for (int i = 0; i < runs; ++i) {
            SleepMs(300);
            ours.push_back(FirstFrameMs(screen, {intro}, {}, SIGTERM));
            if (!dosboxConf.empty()) {
                SleepMs(300);
                std::vector<std::string> args = {"dosbox", "-conf", dosboxConf};
                if (!dosProgram.empty()) args.push_back(dosProgram);
                peer.push_back(FirstFrameMs(screen, args, {"SDL_AUDIODRIVER=dummy", DosboxHome(dosboxConf)}, SIGKILL));
            }
        }
        printf("\nstart to first non-black frame, median of %d: intro %.1f ms", runs, Median(ours));
        if (!peer.empty()) {
            const double a = Median(ours), b = Median(peer);
            printf(", DOSBox %.1f ms (intro %.2fx as fast)", b, a > 0 ? b / a : 0);
        }
        printf("\n  intro:");
        for (double v : ours) printf(" %.1f", v);
        if (!peer.empty()) {
            printf("\n  DOSBox:");
            for (double v : peer) printf(" %.1f", v);
        }
        printf("\n");
    }
    return failures == 0 ? 0 : 1;
}
