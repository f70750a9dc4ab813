# Tumbledown. The two commands a player or a developer needs:
#   make play   build the game and its content, and start it in a window
#   make test   build the ci configuration and run every test
# Also: make build (release only), make bench (benchmarks), make format,
#   make validate-levels (the bot plays every level 5 times at difficulty 0 and at 9),
#   make install PREFIX=DIR (the game, its content, icon and desktop entry under DIR).

JOBS ?= $(shell nproc)
RELEASE := build/release
CI := build/ci

PREFIX ?= /usr/local

.PHONY: play test build bench format deps install validate-levels

deps:
	@scripts/install-deps

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

play: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make play: no display (DISPLAY is not set); run it on a desktop, or try: xvfb-run -a $(RELEASE)/tumbledown --frames 60 --screenshot out.png"; \
	  exit 1; \
	fi
	$(RELEASE)/tumbledown

test: deps
	@cmake --preset ci >/dev/null
	@cmake --build --preset ci -j $(JOBS)
	@scripts/run-tests $(CI) $(JOBS)

install: build
	@cmake --install $(RELEASE) --prefix $(PREFIX)

validate-levels: build
	$(RELEASE)/tumbledown --validate-levels --tries 5 --difficulty 0 --report $(RELEASE)/validate-d0.json
	$(RELEASE)/tumbledown --validate-levels --tries 5 --difficulty 9 --report $(RELEASE)/validate-d9.json

bench: build
	@scripts/run-bench $(RELEASE)

format:
	@find src tools tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i
