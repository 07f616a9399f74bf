# Thin front door: every target calls a script under scripts/.
.PHONY: run test dev bench setup build clean

run:
	@bash scripts/run.sh

test:
	@bash scripts/test.sh

dev:
	@bash scripts/dev.sh

bench:
	@bash scripts/bench.sh

setup:
	@bash scripts/setup.sh

build:
	@bash scripts/setup.sh && bash scripts/build.sh

clean:
	rm -rf build ui/dist
