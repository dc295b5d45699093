// Silences standard output and standard error for a scope: the plug-in prints a
// trace line for every table it makes and every switch it turns, and hostsim
// echoes every message, which over thousands of runs would bury a test's own
// report.
#pragma once

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

class QuietOutput {
public:
    QuietOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        saved_out_ = dup(1);
        saved_err_ = dup(2);
        const int null_device = open("/dev/null", O_WRONLY);
        if (null_device < 0)
            return;
        dup2(null_device, 1);
        dup2(null_device, 2);
        close(null_device);
    }
    ~QuietOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        restore(saved_out_, 1);
        restore(saved_err_, 2);
    }
    QuietOutput(const QuietOutput &) = delete;
    QuietOutput &operator=(const QuietOutput &) = delete;

private:
    static void restore(int saved, int descriptor) {
        if (saved < 0)
            return;
        dup2(saved, descriptor);
        close(saved);
    }

    int saved_out_ = -1;
    int saved_err_ = -1;
};
