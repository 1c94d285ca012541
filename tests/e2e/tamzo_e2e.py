"""The old name of the end-to-end fixture, kept for test files written against it:
everything now lives in the harness package (tests/harness). New tests import that."""

from harness import *  # noqa: F401,F403
