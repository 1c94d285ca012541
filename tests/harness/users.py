"""The skip for tests that hand files to another user and run the program as that user
(`nobody`): only root may hand a file to someone else, and setpriv does the running."""

import os
import shutil
import unittest


def as_nobody(test):
    """Skips `test`, saying why, where it cannot run the program as the user nobody."""
    if os.geteuid() != 0:
        return unittest.skip("needs root: it hands files to the user nobody")(test)
    if not shutil.which("setpriv"):
        return unittest.skip("needs setpriv (util-linux) to run as the user nobody")(test)
    return test
