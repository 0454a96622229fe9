/* The first process of a test's own PID namespace (see contained.sh): starts the test, reaps every process
 * that ends in the namespace (what a test's programs start detached is handed to the first process when its
 * parent goes, and would stay a zombie otherwise: alive to kill(pid, 0)), passes requests to end on to the
 * test, and ends with the test's status once the test has ended. The kernel then ends whatever is left. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

static volatile pid_t test_pid = -1;

static void forward(int number) {
    if (test_pid > 0)
        kill(test_pid, number);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s TEST [ARGS...]\n", argv[0]);
        return 2;
    }
    struct sigaction action = {0};
    action.sa_handler = forward;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGHUP, &action, NULL);
    test_pid = fork();
    if (test_pid < 0) {
        perror("fork");
        return 2;
    }
    if (test_pid == 0) {
        struct sigaction plain = {0};
        plain.sa_handler = SIG_DFL;
        sigaction(SIGTERM, &plain, NULL);
        sigaction(SIGINT, &plain, NULL);
        sigaction(SIGHUP, &plain, NULL);
        execvp(argv[1], argv + 1);
        perror(argv[1]);
        _exit(127);
    }
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(-1, &status, 0);
        if (ended < 0) {
            if (errno == EINTR)
                continue;
            return 2;
        }
        if (ended == test_pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
}
