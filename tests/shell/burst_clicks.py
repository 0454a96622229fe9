#!/usr/bin/env python3
# A fast user on a real window: 500 clicks on the maker buttons, sent as fast as xdotool can, must leave the
# list in the state of the last click; and SIGTERM right after such a burst must end the program within
# 3 seconds, so logout never waits for a queue of stale refreshes.
# Run inside an X server and a D-Bus session: arguments are the catalogue program, the builder and the demo
# source folder. Exit 77 (skipped) without xdotool or the AT-SPI bindings.
import shutil
import signal
import subprocess
import sys
import tempfile
import time

if not shutil.which('xdotool'):
    print('skipped: xdotool is not installed')
    sys.exit(77)
try:
    import pyatspi
except ImportError:
    print('skipped: the AT-SPI Python bindings are not installed')
    sys.exit(77)

from atspi_support import (build_catalogue, catalogue_app, end, find, pattern_list_makers,  # noqa: E402
                           start_bus, start_catalogue, wait_for)

END_LIMIT = 3  # seconds from SIGTERM to the program's end

program, builder, demo = sys.argv[1:4]


def centre(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def burst(first, repeat, last):
    """`repeat` clicks on one button and then one on another, as fast as xdotool sends them."""
    (x1, y1), (x2, y2) = centre(first), centre(last)
    subprocess.run(['xdotool', 'mousemove', '--sync', str(x1), str(y1), 'click', '--repeat', str(repeat),
                    '--delay', '0', '1', 'mousemove', str(x2), str(y2), 'click', '1'], check=True)


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


folder = tempfile.mkdtemp(prefix='kalvero-burst-')
bus = catalogue = None
try:
    placed = build_catalogue(builder, demo, program, folder)
    bus = start_bus()
    catalogue = start_catalogue(placed, folder, KALVERO_START_PAUSE_MS='0')
    app = wait_for('the catalogue', catalogue_app)
    nokian = wait_for('the Nokian button', lambda: find(app, 'check box', 'Nokian'))
    michelin = wait_for('the Michelin button', lambda: find(app, 'check box', 'Michelin'))
    before = wait_for('the pattern list', lambda: pattern_list_makers(app))
    assert {'Nokian', 'Michelin'} <= set(before), before

    # 499 clicks leave Nokian up, the last one puts Michelin up: neither maker is listed in the end.
    burst(nokian, 499, michelin)

    def settled():
        makers = pattern_list_makers(app)
        if makers and not checked(nokian) and not checked(michelin) and \
                not {'Nokian', 'Michelin'} & set(makers):
            return makers
        return None

    def state():
        return '(Nokian down: %s, Michelin down: %s, list: %s)' % (
            checked(nokian), checked(michelin), sorted(set(pattern_list_makers(app) or [])))

    after = wait_for('the list of the last click', settled, state)
    assert set(after) == set(before) - {'Nokian', 'Michelin'}, (before, after)

    # The same burst again, and SIGTERM as soon as xdotool has sent it.
    burst(nokian, 499, michelin)
    signalled = time.monotonic()
    catalogue.send_signal(signal.SIGTERM)
    try:
        status = catalogue.wait(END_LIMIT)
        took = time.monotonic() - signalled
    except subprocess.TimeoutExpired:
        sys.exit('still running %d s after SIGTERM that followed 500 clicks' % END_LIMIT)
    assert status == 0, 'exit status %d' % status
    print('500 clicks: the list shows the last click (%d rows); after another 500, SIGTERM ended the program '
          'with status 0 in %.2f s' % (len(after), took))
finally:
    end((catalogue, bus))
    shutil.rmtree(folder, ignore_errors=True)
