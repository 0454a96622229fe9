#!/usr/bin/env python3
# Five seats of a shop on one catalogue served by a Firebird server: a private server on a loopback port of its
# own holds the catalogue, five real catalogue programs (each in its own program folder whose
# KalveroCatalog.ini names the server, the seat user, its password and the reader role) run at once, list
# patterns, narrow the list by a maker and open a pattern's details.
# Then the server stops answering (SIGSTOP) under one seat: its window shows the busy note, answers another
# click, and SIGTERM ends it at once. The server is restarted under the other four: each goes on at its next
# click, with no message. Last, seats that cannot start (server away, wrong password, no such file, no
# password in the settings) say which, naming their settings file, and end with status 1.
# Run inside an X server and a D-Bus session. Arguments are the catalogue program, the builder and the
# server script. Exit 77 (skipped, with the reason) without root, the Firebird server or the AT-SPI bindings.
import os
import shutil
import signal
import subprocess
import sys
import socket
import tempfile
import threading
import time

WAIT_NOTE = 'Ожидание ответа сервера базы данных'
SEAT_PASSWORD = 'seat-secret'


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


class Cable:
    """A relay on loopback between a seat and the server whose cable can be pulled: while it is out, nothing
    passes either way (the bytes wait, as on a dead link), so the seat's client sits in poll() on its socket
    as it would behind a dropped network. This kernel has no netem and the machine no iptables."""

    def __init__(self, port):
        self.target = port
        self.plugged = threading.Event()
        self.plugged.set()
        self.listener = socket.socket()
        self.listener.bind(('127.0.0.1', 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
                server = socket.create_connection(('127.0.0.1', int(self.target)))
            except OSError:
                continue
            for a, b in ((client, server), (server, client)):
                threading.Thread(target=self.pump, args=(a, b), daemon=True).start()

    def pump(self, source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                self.plugged.wait()
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def press(app, name):
    button = find(app, 'push button', name)
    if button is None:
        return False
    try:
        button.queryAction().doAction(0)
    except Exception:
        pass
    return True


folder = tempfile.mkdtemp(prefix='kalvero-seats-')
server = os.path.join(folder, 'server')
bus = None
seats = []


def write_ini(program_dir, database, password=SEAT_PASSWORD, timeout=8):
    with open(os.path.join(program_dir, 'KalveroCatalog.ini'), 'w', encoding='utf-8') as ini:
        ini.write('[database]\ndatabase=%s\nuser=KALVERO_SEAT\n' % database)
        if password is not None:
            ini.write('password=%s\n' % password)
        ini.write('role=KALVERO_READER\ntimeout=%d\n' % timeout)


def start_seat(name, database, **ini):
    work = os.path.join(folder, name)
    program_dir = os.path.join(work, 'program')
    shutil.copytree(catalogue, program_dir, ignore=shutil.ignore_patterns('KALVERO.FDB'))
    write_ini(program_dir, database, **ini)
    log = open(os.path.join(work, 'catalogue.log'), 'wb')
    process = start_catalogue(program, work, log, KALVERO_START_PAUSE_MS='0', KALVERO_PROGRAM_DIR=program_dir + '/')
    seat = {'name': name, 'work': work, 'process': process, 'ini': os.path.join(program_dir, 'KalveroCatalog.ini')}
    seats.append(seat)
    return seat


def describe(seat):
    return lambda: '(%s, status %s)\n%s' % (seat['name'], seat['process'].poll(), output_of(seat))


def wait_for_exit(seat, bound):
    deadline = time.monotonic() + bound  # an upper bound for a slow machine
    while seat['process'].poll() is None and time.monotonic() < deadline:
        time.sleep(0.1)
    return seat['process'].poll()


try:
    started = subprocess.run([server_script, 'start', server], capture_output=True, text=True)
    if started.returncode == 77:
        skip(started.stderr.strip())
    assert started.returncode == 0, started.stderr
    port = started.stdout.strip()
    with open(os.path.join(server, 'admin.password')) as f:
        admin_password = f.read().strip()
    with open(os.path.join(server, 'server.pid')) as f:
        server_pid = int(f.read())

    # The catalogue lies on the server's disk; the seats' folders hold everything but the database.
    catalogue = os.path.join(folder, 'catalog')
    subprocess.run(builder_command(builder) + ['--synthetic', '15', '--sizes-per-pattern', '4', 'unused', catalogue],
                   check=True, stdout=subprocess.DEVNULL)
    # The shop's seat user, passwords in the environment as docs/seats.md shows.
    subprocess.run(builder_command(builder) + ['--add-seat-user', '127.0.0.1/' + port], check=True,
                   stdout=subprocess.DEVNULL,
                   env=dict(os.environ, ISC_PASSWORD=admin_password, KALVERO_SEAT_PASSWORD=SEAT_PASSWORD))
    database = '127.0.0.1/%s:%s' % (port, os.path.join(catalogue, 'KALVERO.FDB'))
    bus = start_bus()
    cable = Cable(port)
    for n in range(1, 6):
        # The second seat reaches the server through a cable the test can pull.
        start_seat('seat%d' % n, database if n != 2 else '127.0.0.1/%d:%s' % (
            cable.port, os.path.join(catalogue, 'KALVERO.FDB')))

    # All run at once: each lists, narrows and opens details while the others are up.
    for seat in seats:
        app = seat['app'] = wait_for('the catalogue of ' + seat['name'], lambda: app_of(seat['process']),
                                     describe(seat))
        _, rows = wait_for('the pattern list of ' + seat['name'], lambda: pattern_list(app), describe(seat))
        makers = sorted({maker for maker, _ in rows})
        assert len(makers) >= 2, rows
        seat['makers'] = makers
        seat['button'] = wait_for('the %s button' % makers[0], lambda: find(app, 'check box', makers[0]))
        toggle(seat['button'])
        _, narrowed = wait_for('a list without ' + makers[0], lambda: (lambda p: p if p and all(
            m != makers[0] for m, _ in p[1]) else None)(pattern_list(app)), describe(seat))
        assert {m for m, _ in narrowed} == set(makers[1:]), (makers, narrowed)
        table, narrowed = pattern_list(app)
        maker, pattern = narrowed[0]
        try:
            table.addRowSelection(0)
        except Exception:
            pass  # the program answers once the details are loaded
        wait_for('the details of ' + pattern, lambda: [n for n in labels_with(app, pattern) if maker in n.name],
                 lambda: '%s %s' % (describe(seat)(), shown_texts(app)))
        wait_for('the sizes of ' + pattern, lambda: other_table_rows(app), describe(seat))
        print('%s: %d patterns, %d after leaving out %s; details of %s shown' % (
            seat['name'], len(rows), len(narrowed), makers[0], pattern))
    assert all(seat['process'].poll() is None for seat in seats)

    # The server stops answering under the first seat: the window shows it waits and still answers.
    stalled = seats[0]
    app = stalled['app']
    os.kill(server_pid, signal.SIGSTOP)
    try:
        toggle(stalled['button'])  # the maker back: a refresh that needs the server
        wait_for('the busy note of ' + stalled['name'], lambda: labels_with(app, WAIT_NOTE), describe(stalled))
        other = find(app, 'check box', stalled['makers'][1])
        was = other.getState().contains(pyatspi.STATE_CHECKED)
        toggle(other)
        wait_for('another click answered while the server is silent',
                 lambda: other.getState().contains(pyatspi.STATE_CHECKED) != was, describe(stalled))
        assert stalled['process'].poll() is None
        began = time.monotonic()
        stalled['process'].send_signal(signal.SIGTERM)
        status = wait_for_exit(stalled, 30)
        took = time.monotonic() - began
        assert status is not None, 'SIGTERM did not end a seat waiting for its server: ' + output_of(stalled)
        print('%s: busy note shown, another click answered, SIGTERM ended it in %.1f s (status %d)' % (
            stalled['name'], took, status))
    finally:
        os.kill(server_pid, signal.SIGCONT)

    # The cable of the second seat is pulled: busy note, then after its timeout the question; "Повторить"
    # with the cable still out asks again once the new connection gets nowhere; with the cable back it goes on.
    pulled = seats[1]
    app = pulled['app']
    cable.plugged.clear()
    try:
        toggle(pulled['button'])
        wait_for('the busy note of ' + pulled['name'], lambda: labels_with(app, WAIT_NOTE), describe(pulled))
        wait_for('the question of ' + pulled['name'], lambda: labels_with(app, 'не отвечает уже 8 с'),
                 lambda: '%s %s' % (describe(pulled)(), shown_texts(app)))
        assert press(app, 'Повторить')
        wait_for('the question again, the server still away',
                 lambda: labels_with(app, 'пока недоступен'), lambda: '%s %s' % (describe(pulled)(), shown_texts(app)))
    finally:
        cable.plugged.set()
    assert press(app, 'Повторить')
    _, rows = wait_for('the full list of %s once the cable is back' % pulled['name'], lambda: (lambda p: p if p and any(
        m == pulled['makers'][0] for m, _ in p[1]) else None)(pattern_list(app)),
        lambda: '%s %s' % (describe(pulled)(), shown_texts(app)))
    wait_for('the busy note of %s to go' % pulled['name'], lambda: not labels_with(app, WAIT_NOTE), describe(pulled))
    toggle(pulled['button'])  # back to the narrowed list, as the other seats have it
    wait_for('the narrowed list of ' + pulled['name'], lambda: (lambda p: p if p and all(
        m != pulled['makers'][0] for m, _ in p[1]) else None)(pattern_list(app)), describe(pulled))
    print('%s: cable pulled: busy note, question after 8 s, asked again while away, goes on once back '
          '(%d patterns)' % (pulled['name'], len(rows)))

    # The server restarts under the other seats: each goes on at its next click, with no message.
    subprocess.run([server_script, 'stop', server], check=True)
    restarted = subprocess.run([server_script, 'start', server], capture_output=True, text=True)
    assert restarted.returncode == 0 and restarted.stdout.strip() == port, (restarted.stdout, restarted.stderr)
    for seat in seats[1:]:
        app = seat['app']
        toggle(seat['button'])  # the maker back
        _, rows = wait_for('the full list again in ' + seat['name'], lambda: (lambda p: p if p and any(
            m == seat['makers'][0] for m, _ in p[1]) else None)(pattern_list(app)),
            lambda: '%s %s' % (describe(seat)(), shown_texts(app)))
        assert seat['process'].poll() is None
        # Nothing about the server shows (the synthetic catalogue's missing pictures may be told; the tree may
        # still show a box that has just closed: waited for, with a bound).
        wait_for('no word of the server in ' + seat['name'], lambda: not [
            t for t in shown_texts(app) if 'сервер' in t[1].lower()] or None,
            lambda: '%s %s' % (describe(seat)(), shown_texts(app)))
        print('%s: after the restart %d patterns again, no message' % (seat['name'], len(rows)))

    # Seats that cannot start say which and end with status 1: no empty window.
    missing = '127.0.0.1/%s:%s' % (port, os.path.join(folder, 'no-such.fdb'))
    cases = [
        ('nobody on the port', '127.0.0.1/1:' + os.path.join(catalogue, 'KALVERO.FDB'), {},
         'Сервер не отвечает'),
        ('wrong password', database, {'password': 'wrong'}, 'не принял имя пользователя или пароль'),
        ('no such file', missing, {}, 'Файл каталога не найден'),
        ('no password in the settings', database, {'password': None}, 'нет ключа «password»'),
    ]
    for n, (what, name, ini, expected) in enumerate(cases):
        seat = start_seat('refused%d' % n, name, **ini)
        app = wait_for('the catalogue of ' + what, lambda: app_of(seat['process']), describe(seat))
        shown = wait_for('the message for ' + what, lambda: labels_with(app, expected),
                         lambda: '%s %s' % (describe(seat)(), shown_texts(app)))
        text = shown[0].name
        assert 'KalveroCatalog.ini' in text, text
        assert 'wrong' not in text, 'the password shows: ' + text
        press_ok(shown[0])
        status = wait_for_exit(seat, 60)
        assert status == 1, '%s: status %s after the message\n%s' % (what, status, output_of(seat))
        print('%s: "%s", then status 1' % (what, text.splitlines()[0]))
finally:
    end([seat['process'] for seat in seats] + [bus])
    subprocess.run([server_script, 'stop', server])
    shutil.rmtree(folder, ignore_errors=True)
