"""What the loopback test servers share: they end with the test process
that started them."""
import ctypes
import os
import signal


def end_with_the_test():
    """Ends this server as soon as the test process that started it ends,
    also when it crashes (the loopback guard stops it), so that no server
    outlives it holding its output open."""
    try:
        ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        return
    if os.getppid() == 1:  # the test ended before the line above
        os._exit(0)
