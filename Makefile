# The two set-up commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
# The Python programs run from here (bench/compare, the scripts, the tests through
# CTest's own setting) import the shared harness package in tests/.
export PYTHONPATH := $(CURDIR)/tests$(if $(PYTHONPATH),:$(PYTHONPATH))

.PHONY: all deps build run test clean sanitize stress-e2e torture fuzz animation notification-picture

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-tamzo $(BUILD)/app/tamzo

# The README's animated picture, made anew from the real strip on a private X server.
ANIMATION ?= docs/strip-counting.gif
animation: build
	scripts/make-animation $(BUILD)/app/tamzo $(ANIMATION)

# The README's picture of the notification at the end, as dunst draws it.
NOTIFICATION_PICTURE ?= docs/notification.png
notification-picture: build
	scripts/make-notification-picture $(BUILD)/app/tamzo $(NOTIFICATION_PICTURE)

test: build
	cd $(BUILD) && ctest --output-on-failure -j 1

# The kill test with thousands of kills per way of writing the settings file.
TORTURE_KILLS ?= 3000
torture: build
	$(BUILD)/tests/kill/kill_test $(BUILD)/tests/kill/ini_writer $(TORTURE_KILLS)

# libFuzzer harnesses, built with clang in a folder of their own, FUZZ_SECONDS each.
FUZZ_SECONDS ?= 180
FUZZ_BUILD ?= build-fuzz
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAMZO_FUZZ=ON -DTAMZO_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_ini fuzz_integer
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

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
	python3 -m harness $(BUILD)/bench/bench_alloc
	$(BUILD)/bench/bench_tick
	$(BUILD)/bench/bench_controls

# Every test, end to end included, on an ASan + UBSan build in a folder of its own.
# Reports go to files, so that none is lost in a program's own log; any report fails.
SANITIZE_BUILD ?= build-sanitize
# The kill test checks memory here, not the odds of a kill: fewer kills, each slow under ASan.
SANITIZE_KILLS ?= 60
SANITIZE_REPORTS = $(CURDIR)/$(SANITIZE_BUILD)/sanitizer-reports
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMZO_SANITIZE=ON -DTAMZO_BENCH=OFF \
	  -DKILLS=$(SANITIZE_KILLS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	rm -rf $(SANITIZE_REPORTS) && mkdir -p $(SANITIZE_REPORTS)
	cd $(SANITIZE_BUILD) && \
	ASAN_OPTIONS=log_path=$(SANITIZE_REPORTS)/asan:detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize.supp:print_suppressions=0 \
	UBSAN_OPTIONS=log_path=$(SANITIZE_REPORTS)/ubsan:print_stacktrace=1 \
	ctest --output-on-failure -j 1; status=$$?; \
	$(CURDIR)/scripts/sanitize-report $(SANITIZE_REPORTS) && exit $$status

# The end-to-end suites ten times in a row on a machine kept busy.
stress-e2e: build
	scripts/stress-e2e $(BUILD)
