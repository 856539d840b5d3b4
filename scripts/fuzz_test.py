#!/usr/bin/env python3
"""Tests of scripts/fuzz with stand-in targets that answer as libFuzzer does:
a target that runs well is interrupted after its share and counts as passed,
a failing one fails the run, and its log and the input that did it are kept
where the run's temporary folder does not take them away."""

import os
import stat
import subprocess
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

# The seeds run, then inputs until SIGINT, as libFuzzer ends an interrupted
# run (a shell could not take SIGINT back in a background job).
QUIET = r"""#!/usr/bin/env python3
import os, signal, sys, time
def interrupted(*_):
    sys.stderr.write(f"=={os.getpid()}== libFuzzer: run interrupted; exiting\n")
    sys.stderr.flush()
    os._exit(72)
signal.signal(signal.SIGINT, interrupted)
sys.stderr.write("#2\tINITED cov: 3 ft: 3 corp: 1/1b\n")
sys.stderr.flush()
while True:
    time.sleep(0.05)
"""

# Ignores SIGINT: the run must still end, and count it as failed.
DEAF = r"""#!/usr/bin/env python3
import signal, sys, time
signal.signal(signal.SIGINT, signal.SIG_IGN)
sys.stderr.write("#2\tINITED cov: 3\n")
sys.stderr.flush()
while True:
    time.sleep(0.05)
"""

# Crashes on an input while fuzzing (after its seeds) or on a seed.
CRASH = r"""#!/usr/bin/env bash
for arg in "$@"; do
  case "$arg" in -artifact_prefix=*) prefix=${arg#-artifact_prefix=} ;; esac
done
%s
printf 'bad input' >"${prefix}crash-0123"
echo "==$$==ERROR: AddressSanitizer: heap-buffer-overflow" >&2
echo "artifact_prefix='$prefix'; Test unit written to ${prefix}crash-0123" >&2
exit %d
"""


def write_target(tree, name, text):
    path = os.path.join(tree, "fuzz", "fuzz_" + name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def run_fuzz(tree, budget):
    # A short grace for a target that does not end when interrupted.
    env = dict(os.environ, PINBALL_JOBS="2", PINBALL_FUZZ_GRACE="2")
    start = time.monotonic()
    result = subprocess.run([os.path.join(HERE, "fuzz"), tree, str(budget)], env=env, capture_output=True,
                            text=True, timeout=60)
    return result, time.monotonic() - start


class FuzzRun(unittest.TestCase):
    def test_failures_fail_the_run_and_keep_their_input(self):
        with tempfile.TemporaryDirectory() as tree:
            write_target(tree, "quiet", QUIET)
            write_target(tree, "crash", CRASH % ('echo "#5	INITED cov: 3" >&2', 1))
            write_target(tree, "seedcrash", CRASH % ("", 77))
            result, seconds = run_fuzz(tree, 4)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn("fuzz quiet: ok (1s)\n", result.stdout)
            for name, code in (("crash", 1), ("seedcrash", 77)):
                kept = os.path.join(tree, "fuzz-failures", name)
                self.assertIn(f"fuzz {name}: FAILED (exit {code}), its log and input kept in {kept}",
                              result.stdout)
                with open(os.path.join(kept, "crash-0123")) as f:
                    self.assertEqual(f.read(), "bad input")
                with open(os.path.join(kept, name + ".log")) as f:
                    self.assertIn("heap-buffer-overflow", f.read())
            # The failing targets' logs are shown, the passing one's is not.
            self.assertIn("Test unit written to", result.stdout)
            self.assertNotIn("run interrupted", result.stdout)
            self.assertFalse(os.path.exists(os.path.join(tree, "fuzz-failures", "quiet")))
            # Interrupted after its 1 s share, not left to its own limit of a minute.
            self.assertLess(seconds, 20)

    def test_a_clean_run_passes_and_clears_earlier_failures(self):
        with tempfile.TemporaryDirectory() as tree:
            write_target(tree, "quiet", QUIET)
            write_target(tree, "other", QUIET)
            os.makedirs(os.path.join(tree, "fuzz-failures", "quiet"))
            result, _ = run_fuzz(tree, 2)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertEqual(result.stdout, "fuzz other: ok (1s)\nfuzz quiet: ok (1s)\n")
            self.assertFalse(os.path.exists(os.path.join(tree, "fuzz-failures")))

    def test_a_target_that_ignores_the_interruption_is_stopped_and_fails(self):
        with tempfile.TemporaryDirectory() as tree:
            write_target(tree, "deaf", DEAF)
            result, seconds = run_fuzz(tree, 2)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn("fuzz deaf: FAILED (exit 137)", result.stdout)
            self.assertIn("deaf did not end when interrupted", result.stdout)
            self.assertLess(seconds, 20)

    def test_an_interruption_it_did_not_ask_for_fails(self):
        # Exit code 72 without libFuzzer's words is not taken for the end of a run.
        with tempfile.TemporaryDirectory() as tree:
            write_target(tree, "odd", CRASH % ("", 72))
            result, _ = run_fuzz(tree, 2)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn("fuzz odd: FAILED (exit 72)", result.stdout)


if __name__ == "__main__":
    unittest.main()
