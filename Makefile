# Front door: `make test` sets up a fresh Debian machine, builds with sanitizers and runs every test.
JOBS ?= $(shell nproc)

.PHONY: test build bench demo example deps clean format

deps:
	./scripts/install-deps

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLARY_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build/test --output-on-failure -j $(JOBS)
	# Tests of threads meeting in shared registries and font caches (named *Concurrent* or *TwoThreads*), again under ThreadSanitizer.
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLARY_TSAN=ON
	cmake --build build/tsan -j $(JOBS) --target test_core
	TSAN_OPTIONS=halt_on_error=1 ./build/tsan/bin/test_core --gtest_filter='*Concurrent*:*TwoThreads*'

build: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLARY_TESTS=OFF
	cmake --build build/release -j $(JOBS)

demo: build
	./build/release/bin/report_demo

example: demo

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLARY_TESTS=OFF
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true
	# Talvo, Lua 5.4 and Python 3 side by side on the same workloads.
	/usr/bin/python3 bench/peers/run_peers.py

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
