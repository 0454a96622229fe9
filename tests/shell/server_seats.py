#!/usr/bin/env python3
# Two seats of a dealer's office on one catalogue served by a Firebird server: a private server on a loopback
# port of its own holds the catalogue, two real catalogue programs (each in its own program folder whose
# KalveroCatalog.ini names the server) run at once, list patterns, narrow the list by a maker and open a
# pattern's details. Then the server stops under them: at the next filter change each tells the user once
# that the connection is lost and ends with status 0.
# Run inside an X server and a D-Bus session. Arguments are the catalogue program, the builder and the
# server script. Exit 77 (skipped, with the reason) without root, the Firebird server or the AT-SPI bindings.
import os
import shutil
import subprocess
import sys
import tempfile
import time

LOST = 'Связь с сервером базы данных потеряна. Программа будет закрыта'


def skip(reason):
    print('SKIP: ' + reason)
    sys.exit(77)


if os.geteuid() != 0:
    skip('needs root: the private Firebird server must read the catalogue where the test builds it')
try:
    import pyatspi
except ImportError:
    skip('needs the AT-SPI bindings (package python3-pyatspi)')

from atspi_support import (builder_command, end, find, labels_with, press_ok, start_bus, start_catalogue, toggle,  # noqa: E402
                           walk, wait_for)

program, builder, server_script = sys.argv[1:4]
if not os.access('/usr/sbin/firebird', os.X_OK):
    skip('needs the Firebird server /usr/sbin/firebird (package firebird3.0-server)')


def app_of(process):
    """The accessibility tree of one catalogue process."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == 'KalveroCatalog' and app.get_process_id() == process.pid:
            return app
    return None


def pattern_list(app):
    """The pattern list's table and its rows as (maker, pattern), once it shows rows."""
    for node in walk(app):
        if node.getRoleName() == 'table' and node.getState().contains(pyatspi.STATE_SHOWING):
            table = node.queryTable()
            if table.nColumns >= 3 and table.getColumnDescription(1) == 'Производитель' and table.nRows:
                return table, [(table.getAccessibleAt(r, 1).name, table.getAccessibleAt(r, 2).name)
                               for r in range(table.nRows)]
    return None


def other_table_rows(app):
    """Rows of the showing tables other than the pattern list (the sizes of the chosen pattern)."""
    rows = 0
    for node in walk(app):
        if node.getRoleName() == 'table' and node.getState().contains(pyatspi.STATE_SHOWING):
            table = node.queryTable()
            if table.nColumns and table.getColumnDescription(min(1, table.nColumns - 1)) != 'Производитель':
                rows += table.nRows
    return rows


def shown_texts(app):
    try:
        return [(n.getRoleName(), n.name) for n in walk(app) if n.name and
                n.getRoleName() in ('label', 'dialog', 'alert') and n.getState().contains(pyatspi.STATE_SHOWING)]
    except Exception:
        return []


def output_of(seat):
    try:
        with open(os.path.join(seat['work'], 'catalogue.log'), 'rb') as f:
            return f.read().decode('utf-8', 'replace')[-2000:]
    except OSError:
        return ''


folder = tempfile.mkdtemp(prefix='kalvero-seats-')
server = os.path.join(folder, 'server')
bus = None
seats = []
try:
    started = subprocess.run([server_script, 'start', server], capture_output=True, text=True)
    if started.returncode == 77:
        skip(started.stderr.strip())
    assert started.returncode == 0, started.stderr
    port = started.stdout.strip()

    # The catalogue lies on the server's disk; the seats' folders hold everything but the database.
    catalogue = os.path.join(folder, 'catalog')
    subprocess.run(builder_command(builder) + ['--synthetic', '15', '--sizes-per-pattern', '4', 'unused', catalogue], check=True,
                   stdout=subprocess.DEVNULL)
    database = os.path.join(catalogue, 'KALVERO.FDB')
    bus = start_bus()
    for name in ('seat1', 'seat2'):
        work = os.path.join(folder, name)
        program_dir = os.path.join(work, 'program')
        shutil.copytree(catalogue, program_dir, ignore=shutil.ignore_patterns('KALVERO.FDB'))
        with open(os.path.join(program_dir, 'KalveroCatalog.ini'), 'w', encoding='utf-8') as ini:
            ini.write('[database]\ndatabase=127.0.0.1/%s:%s\n' % (port, database))
        log = open(os.path.join(work, 'catalogue.log'), 'wb')
        process = start_catalogue(program, work, log, KALVERO_START_PAUSE_MS='0',
                                  KALVERO_PROGRAM_DIR=program_dir + '/')
        seats.append({'name': name, 'work': work, 'process': process})

    # Both run at once: each lists, narrows and opens details while the other is up.
    for seat in seats:
        describe = (lambda s: lambda: '(%s, status %s)\n%s' % (s['name'], s['process'].poll(), output_of(s)))(seat)
        app = seat['app'] = wait_for('the catalogue of ' + seat['name'], lambda: app_of(seat['process']), describe)
        _, rows = wait_for('the pattern list of ' + seat['name'], lambda: pattern_list(app), describe)
        makers = sorted({maker for maker, _ in rows})
        assert len(makers) >= 2, rows
        seat['button'] = wait_for('the %s button' % makers[0], lambda: find(app, 'check box', makers[0]))
        toggle(seat['button'])
        _, narrowed = wait_for('a list without ' + makers[0], lambda: (lambda p: p if p and all(
            m != makers[0] for m, _ in p[1]) else None)(pattern_list(app)), describe)
        assert {m for m, _ in narrowed} == set(makers[1:]), (makers, narrowed)

        table, narrowed = pattern_list(app)
        maker, pattern = narrowed[0]
        try:
            table.addRowSelection(0)
        except Exception:
            pass  # the program answers once the details are loaded
        heading = wait_for('the details of ' + pattern, lambda: [
            n for n in labels_with(app, pattern) if maker in n.name],
            lambda: '%s %s' % (describe(), shown_texts(app)))
        wait_for('the sizes of ' + pattern, lambda: other_table_rows(app), describe)
        print('%s: %d patterns, %d after leaving out %s; details of "%s" shown' % (
            seat['name'], len(rows), len(narrowed), makers[0], heading[0].name))
    assert all(seat['process'].poll() is None for seat in seats)

    subprocess.run([server_script, 'stop', server], check=True)
    for seat in seats:
        app = seat['app']
        toggle(seat['button'])  # the maker back: a refresh that needs the server
        shown = wait_for('the lost connection message of ' + seat['name'], lambda: labels_with(app, LOST),
                         lambda: output_of(seat))
        assert len(shown) == 1, 'the message shows %d times at once' % len(shown)
        assert press_ok(shown[0]), 'no button in the message'
        # The box closes, or the program ends with it; until then the tree may still show the closing box.
        wait_for('the message of %s to go' % seat['name'],
                 lambda: seat['process'].poll() is not None or not labels_with(app, LOST), lambda: output_of(seat))
        deadline = time.monotonic() + 120  # an upper bound for a slow machine, not a measure
        while seat['process'].poll() is None and time.monotonic() < deadline:
            assert not labels_with(app, LOST), 'the message shows again after it was dismissed'
            time.sleep(0.3)
        status = seat['process'].poll()
        assert status is not None, 'still running after the message: %s' % output_of(seat)
        assert status == 0, 'exit status %d: %s' % (status, output_of(seat))
        print('%s: told "%s" once, then ended with status 0' % (seat['name'], LOST))
finally:
    end([seat['process'] for seat in seats] + [bus])
    subprocess.run([server_script, 'stop', server])
    shutil.rmtree(folder, ignore_errors=True)
