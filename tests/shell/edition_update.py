#!/usr/bin/env python3
# The real catalogue and a newer edition on a real HTTP server on loopback: the program finds it after the
# window shows, downloads and verifies it, offers "Доступен новый выпуск каталога — перезапустить?", and on
# "Да" ends and starts again on the new edition (the window's edition text changes). Without a server the
# start says nothing; with a server that takes the request and never answers, the window is up all the same
# and the program still ends at once on SIGTERM.
# Run inside an X server and a D-Bus session; arguments: the catalogue, the builder, the test server script.
# Exit 77 (skipped) without the AT-SPI bindings.
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

try:
    import pyatspi
except ImportError:
    print('skipped: the AT-SPI Python bindings are not installed')
    sys.exit(77)

from atspi_support import LIMIT, builder_command, end, labels_with, start_bus, walk, wait_for  # noqa: E402

program, builder, server_script = sys.argv[1:4]
OFFER = 'Доступен новый выпуск каталога — перезапустить?'


def run(args):
    subprocess.run(builder_command(builder) + args, check=True, stdout=subprocess.DEVNULL)


def catalogue_apps():
    """The running catalogues on the accessibility bus, by process id."""
    apps = {}
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.name == 'KalveroCatalog':
                apps[app.get_process_id()] = app
        except Exception:
            pass
    return apps


def press(label, caption):
    """Presses the button `caption` of the box that shows label."""
    box = label
    while box is not None and box.getRoleName() not in ('dialog', 'alert', 'frame', 'window'):
        box = box.parent
    for node in walk(box):
        if node.getRoleName() == 'push button' and node.name == caption:
            node.queryAction().doAction(0)
            return True
    return False


def start_server(root, *extra):
    server = subprocess.Popen([sys.executable, server_script, root, '--log', root + '.log', *extra],
                              stdout=subprocess.PIPE, text=True, start_new_session=True)
    line = server.stdout.readline().split()
    if line[:1] != ['port']:
        sys.exit('the test server did not start')
    return server, int(line[1])


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False


def end_pid(pid):
    """Ends a catalogue this test did not start itself (the restarted one) by its pid."""
    if alive(pid):
        os.kill(pid, signal.SIGTERM)
    wait_for('process %d to end' % pid, lambda: not alive(pid) or open('/proc/%d/stat' % pid).read().split()[2] == 'Z')


def start(catalogue, work, name, **settings):
    os.makedirs(os.path.join(work, name))
    runtime = os.path.join(work, name, 'run')
    os.mkdir(runtime, 0o700)
    err = open(os.path.join(work, name, 'stderr'), 'w')
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_QPA_PLATFORM='xcb', XDG_RUNTIME_DIR=runtime,
               XDG_DATA_HOME=os.path.join(work, name, 'data'), KALVERO_START_PAUSE_MS='0',
               KALVERO_PROGRAM_DIR=catalogue, **settings)
    return subprocess.Popen([program], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=err,
                            start_new_session=True), os.path.join(work, name, 'stderr')


work = tempfile.mkdtemp(prefix='kalvero-editions-')
bus = server = catalogue = None
restarted = []
try:
    bus = start_bus()
    published = os.path.join(work, 'published')
    os.mkdir(published)
    server, port = start_server(published)
    key = os.path.join(work, 'dealer.key')
    run(['--new-key', key])
    # Edition 1 on the "disc", naming the server; edition 2 published there.
    disc = os.path.join(work, 'disc')
    run(['--synthetic', '40', '--sign', key, '--edition', '1', '--update-address',
         'http://127.0.0.1:%d/' % port, 'unused', disc])
    run(['--synthetic', '60', '--sign', key, '--edition', '2', '--publish', published, 'unused',
         os.path.join(work, 'two')])

    # A newer edition: found, offered, and open after the restart.
    catalogue, _ = start(disc, work, 'first')
    app = wait_for('the catalogue', lambda: catalogue_apps().get(catalogue.pid))
    wait_for('the edition text of edition 1', lambda: labels_with(app, 'Выпуск 1 от'))
    offer = wait_for('the offer', lambda: labels_with(app, OFFER))
    requests = open(published + '.log').read()
    if 'GET /kalvero.manifest' not in requests or 'GET /kalvero-2.tar.xz' not in requests:
        sys.exit('the edition was not fetched from the server: %s' % requests)
    if not press(offer[0], 'Да'):
        sys.exit('the offer has no button "Да"')
    if catalogue.wait(LIMIT) != 0:
        sys.exit('the catalogue did not end for the restart with status 0')
    new = wait_for('the restarted catalogue', lambda: [p for p in catalogue_apps() if p != catalogue.pid])
    restarted.append(new[0])
    app = catalogue_apps()[new[0]]
    wait_for('the edition text of edition 2', lambda: labels_with(app, 'Выпуск 2 от'))
    if labels_with(app, 'Выпуск 1 от'):
        sys.exit('the restarted catalogue still shows edition 1')
    end_pid(new[0])
    print('edition 2 fetched, offered and opened after the restart')

    # No server at all: the window, and not a word.
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        socket_port = s.getsockname()[1]  # free again once closed: nobody listens there
    with open(os.path.join(disc, 'KalveroCatalog.ini'), 'w') as f:
        f.write('[update]\naddress=http://127.0.0.1:%d/\n' % socket_port)
    catalogue, errors = start(disc, work, 'no-server')
    app = wait_for('the catalogue', lambda: catalogue_apps().get(catalogue.pid))
    wait_for('the edition text', lambda: labels_with(app, 'Выпуск 1 от'))
    wait_for('the check to give up', lambda: 'editions at http://127.0.0.1:%d/' % socket_port in open(errors).read())
    told = [n.name for n in walk(app) if n.getRoleName() in ('dialog', 'alert')]
    if told or labels_with(app, 'выпуск каталога'):
        sys.exit('a start without a server said something: %s' % told)
    end([catalogue])
    if catalogue.returncode != 0:
        sys.exit('the catalogue ended with %s' % catalogue.returncode)
    print('no server: no message')

    # A server that takes the request and never answers: the window is up while the request hangs, and
    # SIGTERM still ends the program at once.
    stalled_root = os.path.join(work, 'silent-server')
    os.mkdir(stalled_root)
    stalled, stalled_port = start_server(stalled_root, '--stall')
    try:
        with open(os.path.join(disc, 'KalveroCatalog.ini'), 'w') as f:
            f.write('[update]\naddress=http://127.0.0.1:%d/\n' % stalled_port)
        catalogue, errors = start(disc, work, 'stalled')
        app = wait_for('the catalogue', lambda: catalogue_apps().get(catalogue.pid))
        wait_for('the edition text', lambda: labels_with(app, 'Выпуск 1 от'))
        wait_for('the request to the silent server', lambda: 'STALL' in open(stalled_root + '.log').read())
        if not labels_with(app, 'Выпуск 1 от'):
            sys.exit('the window went away while the server kept silent')
        began = time.monotonic()
        os.killpg(catalogue.pid, signal.SIGTERM)
        status = catalogue.wait(LIMIT)
        print('stalled server: window shown; SIGTERM ended the program in %.1f s (status %d)' %
              (time.monotonic() - began, status))
        if status != 0:
            sys.exit('the catalogue ended with %s' % status)
    finally:
        end([stalled])
finally:
    for pid in restarted:
        if alive(pid):
            os.kill(pid, signal.SIGKILL)
    end([catalogue, server, bus])
    shutil.rmtree(work, ignore_errors=True)
