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

# Installs for the user who runs it: the settings file lives beside the program, so the
# program goes where that user can write. Packagers set PREFIX and DESTDIR.
PREFIX ?= $(HOME)/.local
AUTOSTART_DIR ?= $(or $(XDG_CONFIG_HOME),$(HOME)/.config)/autostart

.PHONY: install uninstall install-autostart

install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

install-autostart: install
	cmake -D PREFIX="$(PREFIX)" -D AUTOSTART_DIR="$(AUTOSTART_DIR)" -P desktop/autostart.cmake

uninstall:
	cmake -D PREFIX="$(PREFIX)" -D AUTOSTART_DIR="$(AUTOSTART_DIR)" -P desktop/uninstall.cmake

# Side by side with xclock and a bare Qt window, then the in-process benchmarks; the
# allocation count once offscreen and once against a real X server.
.PHONY: bench
bench: build
	bench/compare --tamzo $(BUILD)/app/tamzo --build $(BUILD)/bench
	$(BUILD)/bench/bench_alloc
	QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" $(BUILD)/bench/bench_alloc
	$(BUILD)/bench/bench_tick
	$(BUILD)/bench/bench_controls
