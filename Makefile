# The two set-up commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-tamzo $(BUILD)/app/tamzo

test: build
	cd $(BUILD) && ctest --output-on-failure -j 1

clean:
	rm -rf $(BUILD)

# Side by side with xclock and a bare Qt window, then the in-process benchmarks; the
# allocation count once offscreen and once against a real X server.
.PHONY: bench
bench: build
	bench/compare --tamzo $(BUILD)/app/tamzo --build $(BUILD)/bench
	$(BUILD)/bench/bench_alloc
	QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" $(BUILD)/bench/bench_alloc
	$(BUILD)/bench/bench_tick
	$(BUILD)/bench/bench_controls
