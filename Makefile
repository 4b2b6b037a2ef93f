# Quorvel: build, run and test. Every target installs what it needs first (scripts/setup.sh).
#   make run        build the Linux host and start the app
#   make test       every test: host (Linux), host under Wine (Windows build), client, end to end
#                   on Linux and, for the Windows build, under Wine. With CI set in the environment, a
#                   test that finds a tool missing fails instead of skipping.
#   make dist       the release archives in dist/
SHELL := /bin/bash
JOBS ?= 2
BUILD ?= build
BUILD_WIN ?= build-win
SETUP := scripts/setup.sh
# Compiler-cache keys without the checkout's own path, so every clone on this machine shares them.
export CCACHE_BASEDIR ?= $(dir $(CURDIR))
export WINEDEBUG ?= -all
export WINEPREFIX ?= $(CURDIR)/$(BUILD_WIN)/wineprefix
# No Mono or Gecko prompts when Wine makes its prefix (the tests need neither), and no Linux menu
# entries for the shortcuts the host makes under Wine.
export WINEDLLOVERRIDES ?= mscoree,mshtml=;winemenubuilder.exe=d

.PHONY: all run build build-win test test-host test-win test-web test-e2e test-win-e2e dist bench clean

all: build

build:
	@$(SETUP) build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

build-win:
	@$(SETUP) build win
	@cmake -S . -B $(BUILD_WIN) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DQUORVEL_HTTPLIB_SOURCE_DIR=$(CURDIR)/build-deps/cpp-httplib >/dev/null
	@cmake --build $(BUILD_WIN) -j$(JOBS)

run: build
	@$(SETUP) run
	./$(BUILD)/quorvel

test: test-host test-win test-web test-e2e test-win-e2e

test-host: build
	@$(SETUP) host-tests
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-win: build-win
	@scripts/wine-prefix.sh
	@cd $(BUILD_WIN)/tests/host && wine ./quorvel_tests.exe --gtest_brief=1

test-web:
	@$(SETUP) node
	@node --test --test-concurrency=1 tests/web/

test-e2e: build
	@$(SETUP) node browser sync
	@QUORVEL_HOST_BINARY=$(CURDIR)/$(BUILD)/quorvel node --test --test-concurrency=1 tests/e2e/

# The Windows build end to end under Wine (tests/e2e-win/), and the release archives unpacked and
# started once. One prefix serves every run; wineserver stays up between the test files (one that
# already runs is kept) and is ended with the prefix's services afterwards.
test-win-e2e: build-win dist
	@$(SETUP) node browser
	@scripts/wine-prefix.sh
	@wineserver -p 30 2>/dev/null || true
	@status=0; node --test --test-concurrency=1 tests/e2e-win/ || status=$$?; \
	  wineserver -k 2>/dev/null || true; exit $$status

dist: build build-win
	@$(SETUP) dist
	@scripts/dist.sh

bench:
	@$(SETUP) build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_BENCHMARKS=ON >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)
	@for program in $$(find $(BUILD)/bench -type f -name 'quorvel_bench_*' -perm -u+x | sort); do \
	  echo "== $$program"; $$program || exit 1; done

clean:
	rm -rf $(BUILD) $(BUILD_WIN) dist
