"""The package's exceptions."""


class InputError(ValueError):
    """A model, SRF or other file of the caller's that cannot be used.

    The message is the command line's ``FILE:LINE: what``; ``path`` and
    ``line`` (0 for the file as a whole) hold where.
    """

    def __init__(self, message, path, line):
        super().__init__(message)
        self.path = path
        self.line = line
