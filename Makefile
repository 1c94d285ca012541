# The two set-up commands: `make run` and `make test`; `make help` lists the rest.
BUILD ?= build
JOBS ?= $(shell nproc)
# The Python programs run from here (bench/compare, make run and the picture scripts)
# import the toolbox package in toolbox/; the tests get it, and their own harness in
# tests/, through CTest's own setting.
export PYTHONPATH := $(CURDIR)/toolbox$(if $(PYTHONPATH),:$(PYTHONPATH))

.PHONY: all help deps deps-test build build-program run test check clean sanitize stress-e2e \
  torture fuzz mutants pictures animation notification-picture tooltip-picture \
  scale-pictures window-pictures deb test-debian13

all: build

# Each target with a "##" note is listed, with its note, by `make help`: the notes in one
# column, as far right as the longest target's name needs.
help: ## lists these targets
	@awk -F ':.*## ' '/^[a-z][a-z0-9-]*:.*## / { name[++n] = $$1; note[n] = $$2; \
	  if (length($$1) > width) width = length($$1) } \
	  END { for (i = 1; i <= n; i++) printf "  make %-" width "s  %s\n", name[i], note[i] }' \
	  $(MAKEFILE_LIST)

deps: ## installs what building and running need, with apt-get (scripts/install-deps run)
	@scripts/install-deps run

deps-test: ## installs that and the test stack (scripts/install-deps test)
	@scripts/install-deps test

# Our own builds treat warnings as errors (TAMZO_DEVELOPER); a packager's does not.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMZO_DEVELOPER=ON

# The program alone, for run and install: a new build folder leaves the tests out, so
# nothing of the test stack is needed.
build-program: deps
	@test -f $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j $(JOBS) --target tamzo icons

# A build folder without its tests (made by run or install) gets them here.
$(BUILD)/.tests-configured:
	@grep -q '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null || \
	  $(CONFIGURE) -DBUILD_TESTING=ON
	@touch $@

build: deps-test $(BUILD)/.tests-configured ## builds everything, tests included, in build/ (JOBS=n)
	cmake --build $(BUILD) -j $(JOBS)

run: build-program ## builds, then starts Tamzo (on a private X server where there is no display)
	@scripts/run-tamzo $(BUILD)/app/tamzo

# Every picture in docs/, each made anew from the real program on a private X server.
pictures: animation notification-picture tooltip-picture scale-pictures window-pictures ## makes every picture in docs/ anew

# The README's animated picture, made anew from the real strip on a private X server.
ANIMATION ?= docs/strip-counting.gif
animation: build ## makes the README's animated picture anew
	scripts/make-animation $(BUILD)/app/tamzo $(ANIMATION)

# The README's picture of the notification at the end, as dunst draws it.
NOTIFICATION_PICTURE ?= docs/notification.png
notification-picture: build ## makes the README's picture of the notification anew
	scripts/make-notification-picture $(BUILD)/app/tamzo $(NOTIFICATION_PICTURE)
	scripts/make-notification-picture --locale de_DE.UTF-8 $(BUILD)/app/tamzo \
	  $(basename $(NOTIFICATION_PICTURE))-de.png

# The README's picture of the strip's tooltip, on a virtual X server.
TOOLTIP_PICTURE ?= docs/tooltip.png
tooltip-picture: build ## makes the README's picture of the strip's tooltip anew
	scripts/make-tooltip-picture $(BUILD)/app/tamzo $(TOOLTIP_PICTURE)

# The windows at the scale factors 1 and 2: strip-, settings- and about-1x.png and -2x.png.
scale-pictures: build ## makes the pictures of the windows at 1x and 2x anew
	scripts/make-scale-pictures $(BUILD)/app/tamzo docs

# The README's strip (and its enlargement) and the two dialogs in their frames.
window-pictures: build ## makes the README's pictures of the strip and the dialogs anew
	scripts/make-window-pictures $(BUILD)/app/tamzo docs

# CTEST_ARGS picks tests, e.g. CTEST_ARGS='-R tst_IniFile' or CTEST_ARGS='-LE unit'.
test: build ## builds, then runs every test
	cd $(BUILD) && ctest --output-on-failure -j 1 $(CTEST_ARGS)

# The quick loop: the unit tests alone, offscreen, no X server. It builds only what they
# link (the unit_tests target), not the program, its icons, probes or benchmarks.
check: deps-test $(BUILD)/.tests-configured ## builds the unit tests alone, then runs them (seconds)
	cmake --build $(BUILD) -j $(JOBS) --target unit_tests
	cd $(BUILD) && ctest --output-on-failure -j 1 -L unit

# The kill test with thousands of kills per way of writing the settings file.
TORTURE_KILLS ?= 3000
torture: build ## the kill test with TORTURE_KILLS kills per way (3000)
	$(BUILD)/tests/kill/kill_test $(BUILD)/tests/kill/ini_writer $(TORTURE_KILLS)

# libFuzzer harnesses, built with clang in a folder of their own, FUZZ_SECONDS each.
FUZZ_SECONDS ?= 180
FUZZ_BUILD ?= build-fuzz
fuzz: deps-test ## libFuzzer on the INI service and the integer parser, FUZZ_SECONDS each (180)
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAMZO_FUZZ=ON -DTAMZO_DEVELOPER=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_ini fuzz_integer
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean: ## removes the build folders (ordinary, sanitizer, fuzz) and dist/
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(DIST)

# Small breaks of the program, one per promise of the README, each of which the tests
# that guard the promise must catch. A scratch copy, built once; not part of make test.
# MUTANTS="name ..." runs only those (scripts/mutants --list).
mutants: deps-test ## breaks each promise in a scratch copy and checks its tests catch it
	scripts/mutants --jobs $(JOBS) $(MUTANTS)

# Installs for the user who runs it: the settings file lives beside the program, so the
# program goes where that user can write. Packagers set PREFIX and DESTDIR.
PREFIX ?= $(HOME)/.local
AUTOSTART_DIR ?= $(or $(XDG_CONFIG_HOME),$(HOME)/.config)/autostart

.PHONY: install uninstall install-autostart

install: build-program ## installs Tamzo for you under ~/.local (PREFIX, DESTDIR)
	cmake --install $(BUILD) --prefix "$(PREFIX)"

install-autostart: install ## also starts the strip with your desktop session
	cmake -D PREFIX="$(PREFIX)" -D AUTOSTART_DIR="$(AUTOSTART_DIR)" -P desktop/autostart.cmake

uninstall: ## removes what install and install-autostart put there
	cmake -D PREFIX="$(PREFIX)" -D AUTOSTART_DIR="$(AUTOSTART_DIR)" -P desktop/uninstall.cmake

# Side by side with xclock and a bare Qt window, then the in-process benchmarks; the
# allocation count once offscreen and once against a real X server.
.PHONY: bench
# The benchmarks are built only when asked for (TAMZO_BENCH).
bench: deps-test $(BUILD)/.tests-configured ## the running program beside xclock and a bare Qt window, then the micro-benchmarks
	$(CONFIGURE) -DTAMZO_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	bench/compare --tamzo $(BUILD)/app/tamzo --build $(BUILD)/bench
	$(BUILD)/bench/bench_alloc
	python3 -m tamzo_toolbox $(BUILD)/bench/bench_alloc
	$(BUILD)/bench/bench_tick
	$(BUILD)/bench/bench_controls

# Every test, end to end included, on an ASan + UBSan build in a folder of its own.
# Reports go to files, so that none is lost in a program's own log; any report fails.
SANITIZE_BUILD ?= build-sanitize
# The kill test checks memory here, not the odds of a kill: fewer kills, each slow under ASan.
SANITIZE_KILLS ?= 60
SANITIZE_REPORTS = $(CURDIR)/$(SANITIZE_BUILD)/sanitizer-reports
sanitize: deps-test ## every test on an ASan + UBSan build in build-sanitize/
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMZO_SANITIZE=ON -DTAMZO_DEVELOPER=ON \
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
stress-e2e: build ## the end-to-end suites ten times in a row beside two busy loops
	scripts/stress-e2e $(BUILD)

# A Debian binary package, built by debhelper's CMake build system from a copy of this
# folder, into dist/; the unit tests run at build time, then lintian checks it.
DIST ?= dist
deb: ## builds a Debian package into dist/ and checks it with lintian
	@scripts/install-deps deb
	scripts/make-deb $(DIST)

# The same tree on Debian 13 (Qt 6.8, GCC 14), in a root of its own made with debootstrap
# and kept in ~/.cache/tamzo/debian13 (made anew weekly): its test stack, make check with
# warnings as errors, the strip on Xvfb read back from a screenshot, the end-to-end suites
# of scripts/test-debian13, and make deb with lintian. Needs root and the Debian mirror.
test-debian13: deps-test ## builds and tests this tree on Debian 13 too, in a debootstrap root
	scripts/test-debian13
