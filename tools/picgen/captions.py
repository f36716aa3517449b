"""One caption size for a family of pictures.

A painter asks its Fonts for the largest face that fits each caption it draws
(Fonts.fit). Left alone, every picture gets its own size, so the captions of
one row differ with the length of their words. The pictures of a family (the
manifest's optional eighth field) share one size per caption instead: each
member is painted once with a Fonts that records what fit() chose, the
family's size for the k-th caption is the smallest any member chose for its
k-th caption, and every member is then painted with a Fonts that answers
fit() with that size. Since each member fits its words at its own size, it
fits them at the smaller family size too.
"""


class RecordingFonts:
    """A Fonts that remembers the size of each fit() in call order."""

    def __init__(self, fonts):
        self._fonts = fonts
        self.sizes = []

    def get(self, size, bold=True):
        return self._fonts.get(size, bold)

    def fit(self, text, max_width, max_height, bold=True, largest=None):
        font = self._fonts.fit(text, max_width, max_height, bold, largest)
        self.sizes.append(font.size)
        return font


class PinnedFonts:
    """A Fonts whose k-th fit() gives sizes[k], whatever the words and the box."""

    def __init__(self, fonts, sizes):
        self._fonts = fonts
        self._sizes = list(sizes)
        self._calls = 0

    def get(self, size, bold=True):
        return self._fonts.get(size, bold)

    def fit(self, text, max_width, max_height, bold=True, largest=None):
        index = self._calls
        self._calls += 1
        if index >= len(self._sizes):  # a caption no member drew while measuring
            return self._fonts.fit(text, max_width, max_height, bold, largest)
        return self._fonts.get(self._sizes[index], bold)


def shared_sizes(measured):
    """The family's size per caption index from each member's recorded sizes.

    measured: a list of size lists, one per painted picture of the family."""
    sizes = []
    for member in measured:
        for index, size in enumerate(member):
            if index == len(sizes):
                sizes.append(size)
            else:
                sizes[index] = min(sizes[index], size)
    return sizes
