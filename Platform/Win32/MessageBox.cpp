#include <windows.h>

#include "Win32Local.h"
#include "Win32Test.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

static bool gbMessageBoxesQuiet = false;

void Win32Test_SetMessageBoxesQuiet(bool bQuiet)
{
    gbMessageBoxesQuiet = bQuiet;
}

// Shows the box in this process and returns the button chosen, or the default when SDL cannot show it.
static int MessageBox_Show(const SDL_MessageBoxData* pData, int defaultAnswer)
{
    int answer = defaultAnswer;
    if (SDL_ShowMessageBox(pData, &answer) != 0 || answer < 0)
        return defaultAnswer;
    return answer;
}

// SIGINT and SIGTERM, but those that are ignored (as they were when the program started: nothing here
// ignores them) stay ignored.
static sigset_t MessageBox_WatchedSignals()
{
    sigset_t watched;
    sigemptyset(&watched);
    for (int sig : {SIGINT, SIGTERM})
    {
        struct sigaction current;
        if (sigaction(sig, NULL, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&watched, sig);
    }
    return watched;
}

// The box runs in a child process (in a process group of its own, with whatever SDL starts for it), so that
// SIGINT or SIGTERM can answer it: this process waits for the child's answer or for one of those signals,
// whichever comes first, and a signal answers as the default button would.
static int MessageBox_ShowAnswerable(const SDL_MessageBoxData* pData, int defaultAnswer)
{
    sigset_t watched = MessageBox_WatchedSignals();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &watched, &previous);
    int signals = signalfd(-1, &watched, SFD_CLOEXEC);
    int answerPipe[2] = {-1, -1};
    pid_t child = -1;
    if (signals >= 0 && pipe2(answerPipe, O_CLOEXEC) == 0)
    {
        // What the box's own helpers leave behind when it is ended comes to this process to be reaped.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        child = fork();
    }
    if (child == 0)
    {
        setpgid(0, 0);
        pthread_sigmask(SIG_SETMASK, &previous, NULL);
        int answer = MessageBox_Show(pData, defaultAnswer);
        ssize_t written = write(answerPipe[1], &answer, sizeof(answer));
        _exit(written == (ssize_t)sizeof(answer) ? 0 : 1);
    }

    int answer = defaultAnswer;
    if (child < 0)
    {
        // No child to be had: the box is shown here, answerable only by a click.
        pthread_sigmask(SIG_SETMASK, &previous, NULL);
        answer = MessageBox_Show(pData, defaultAnswer);
    }
    else
    {
        setpgid(child, child);
        close(answerPipe[1]);
        answerPipe[1] = -1;
        struct pollfd waits[2] = {{answerPipe[0], POLLIN, 0}, {signals, POLLIN, 0}};
        int ready;
        do
            ready = poll(waits, 2, -1);
        while (ready < 0 && errno == EINTR);
        if (ready > 0 && (waits[0].revents & (POLLIN | POLLHUP)))
        {
            int chosen = defaultAnswer;
            if (read(answerPipe[0], &chosen, sizeof(chosen)) == (ssize_t)sizeof(chosen))
                answer = chosen;
        }
        else
        {
            struct signalfd_siginfo info;
            ssize_t consumed = read(signals, &info, sizeof(info));
            (void)consumed;
            kill(-child, SIGKILL);
        }
        // The child and everything it started, all in its process group.
        int status;
        while (waitpid(-child, &status, 0) > 0 || errno == EINTR)
        {
        }
        pthread_sigmask(SIG_SETMASK, &previous, NULL);
    }
    for (int fd : {answerPipe[0], answerPipe[1], signals})
        if (fd >= 0)
            close(fd);
    return answer;
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    (void)hWnd;
    const char* caption = lpCaption ? lpCaption : "";
    const char* text = lpText ? lpText : "";
    std::fprintf(stderr, "%s\n%s\n", caption, text);
    std::fflush(stderr);

    const bool yesNo = (uType & 0x0Fu) == MB_YESNO;
    const int defaultAnswer = yesNo ? IDNO : IDOK;
    if (gbMessageBoxesQuiet || !Win32_HaveDisplay())
        return defaultAnswer;

    std::string utf8Caption = Win32_ToUtf8(caption);
    std::string utf8Text = Win32_ToUtf8(text);
    SDL_MessageBoxButtonData buttons[2];
    int nmbrOfButtons = 0;
    if (yesNo)
    {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        nmbrOfButtons = 2;
    }
    else
    {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
        nmbrOfButtons = 1;
    }
    SDL_MessageBoxData data = {};
    data.flags = (uType & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = nmbrOfButtons;
    data.buttons = buttons;
    return MessageBox_ShowAnswerable(&data, defaultAnswer);
}
