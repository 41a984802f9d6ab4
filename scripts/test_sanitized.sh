#!/usr/bin/env bash
# Runs the tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/): every report (a memory error, a leak, undefined behaviour) aborts the
# program that made it, so the test that ran it fails. Extra arguments go to ctest.
# scripts/test.sh runs this after the normal run.
#
# By default the pass covers everything that does not need the window: the core, the
# platform layer, the editor (with its scripted window), morapack-tool and its process
# tests, and the fuzz corpus replays, where the bytes of untrusted archives are
# handled. MORAPACK_SANITIZE_WINDOW=1 adds the window and its tests; that doubles the
# pass, more than CI's time allows.
#
# The build is optimised with -O1 (sanitized code at -O2 builds much longer for little
# gain in run time) and leaves out the benchmarks and the fuzz programs; the fuzz
# targets' corpus replay is part of the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DMORAPACK_SANITIZE=ON -DMORAPACK_BUILD_BENCH=OFF -DMORAPACK_BUILD_FUZZ=OFF \
  -DMORAPACK_BUILD_GUI="$([ "${MORAPACK_SANITIZE_WINDOW:-0}" = 1 ] && echo ON || echo OFF)" >/dev/null
cmake --build build-asan -j"$(nproc)"

# abort_on_error: a report ends the program with SIGABRT, which no test mistakes for
# an exit status it expects (the process tests check the program's exit status, and
# it inherits these settings). The programs, Qt's offscreen platform included, end
# without a leak report; the one suppression is a system library's under X11.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-system-libraries.supp"
cd build-asan
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
