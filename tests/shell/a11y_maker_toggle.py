#!/usr/bin/env python3
# Through the accessibility tree, as a screen reader works: the real catalogue on the demo catalogue, its
# "Nokian" maker button toggled by the "Toggle" action, and the pattern list read back.
# Run inside an X server and a D-Bus session: arguments are the catalogue program, the builder and the demo
# source folder. Exit 77 when the AT-SPI Python bindings are missing (the test is then skipped).
import shutil
import sys
import tempfile

try:
    import pyatspi
except ImportError:
    sys.exit(77)

from atspi_support import (build_catalogue, catalogue_app, end, find, pattern_list_makers,  # noqa: E402
                           start_bus, start_catalogue, wait_for)

program, builder, demo = sys.argv[1:4]


folder = tempfile.mkdtemp(prefix='kalvero-a11y-')
bus = catalogue = None
try:
    placed = build_catalogue(builder, demo, program, folder)
    bus = start_bus()
    catalogue = start_catalogue(placed, folder)

    app = wait_for('the catalogue', catalogue_app)
    nokian = wait_for('the Nokian button', lambda: find(app, 'check box', 'Nokian'))
    before = wait_for('the pattern list', lambda: pattern_list_makers(app))
    assert 'Nokian' in before, before
    assert nokian.getState().contains(pyatspi.STATE_CHECKED)

    action = nokian.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    assert 'Toggle' in names, names
    action.doAction(names.index('Toggle'))

    after = wait_for('a list without Nokian',
                     lambda: (lambda m: m if m and 'Nokian' not in m else None)(pattern_list_makers(app)))
    assert set(before) - {'Nokian'} == set(after), (before, after)
    assert not nokian.getState().contains(pyatspi.STATE_CHECKED)
    wait_for('the label "показать"', lambda: find(app, 'label', 'показать'))
    print('toggled Nokian through the accessibility tree: %d rows before, %d after' % (len(before), len(after)))
finally:
    end((catalogue, bus))
    shutil.rmtree(folder, ignore_errors=True)
