"""pytest's side of the Windows tests: the installer under test."""


def pytest_addoption(parser):
    parser.getgroup("zolvar").addoption(
        "--installer", metavar="PATH", help="the Windows installer under test (zolvar-*-setup.exe)")
