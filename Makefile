# Front door: `make test` sets up a fresh Debian machine, builds with sanitizers and runs every test.
JOBS ?= $(shell nproc)

.PHONY: test build bench example deps clean format

deps:
	./scripts/install-deps

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLARY_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build/test --output-on-failure -j $(JOBS)
	# Text measured from two threads at once, under the thread sanitizer: a small build of its own.
	cmake -S tests/tsan -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug
	cmake --build build/tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 ./build/tsan/tsan_text_measure

build: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLARY_TESTS=OFF
	cmake --build build/release -j $(JOBS)

example: build
	./build/release/bin/enum_lookup

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLARY_TESTS=OFF
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
