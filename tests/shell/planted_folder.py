#!/usr/bin/env python3
# Another local user plants the catalogue's private folder (/tmp/kalvero-<uid>: a link, or a folder open to
# all that belongs to them) and the session has no private runtime folder. The real catalogue must say so,
# naming the folder and why, and must not start its database engine in the machine-wide /tmp/firebird.
# The catalogue runs as root (the accessibility bus is root's) with a temporary folder of the test's own, in
# which the folder is planted by another uid. Run inside an X server and a D-Bus session; arguments are the
# catalogue program, the builder and the demo source folder. Exit 77 (skipped) without root or AT-SPI.
import os
import shutil
import signal
import subprocess
import sys
import tempfile

if os.geteuid() != 0:
    print('skipped: needs root to plant a folder that belongs to another user')
    sys.exit(77)
try:
    import pyatspi  # noqa: F401
except ImportError:
    print('skipped: the AT-SPI Python bindings are not installed')
    sys.exit(77)

from atspi_support import (build_catalogue, catalogue_app, end, labels_with, press_ok,  # noqa: E402
                           start_bus, wait_for)

program, builder, demo = sys.argv[1:4]
OTHER_UID = 65534  # nobody
END_LIMIT = 20  # seconds: an upper bound for a slow machine, not a measure


def open_files(pid):
    """The paths the process holds open."""
    paths = []
    fd_dir = '/proc/%d/fd' % pid
    for fd in os.listdir(fd_dir):
        try:
            paths.append(os.readlink(os.path.join(fd_dir, fd)))
        except OSError:
            pass
    return paths


def plant(path, how):
    if how == 'link':
        target = path + '-target'
        os.mkdir(target, 0o700)
        os.chown(target, OTHER_UID, OTHER_UID)
        os.symlink(target, path)
        os.lchown(path, OTHER_UID, OTHER_UID)
    else:
        os.mkdir(path)
        os.chmod(path, 0o777)
        os.chown(path, OTHER_UID, OTHER_UID)


CASES = [('link', 'символическая ссылка'), ('folder', 'принадлежит другому пользователю (uid %d)' % OTHER_UID)]

folder = tempfile.mkdtemp(prefix='kalvero-planted-')
bus = None
try:
    placed = build_catalogue(builder, demo, program, os.path.join(folder, 'catalogue'))
    database = os.path.join(folder, 'catalogue', 'KALVERO.FDB')
    bus = start_bus()
    for how, why in CASES:
        tmp = os.path.join(folder, 'tmp-' + how)
        os.mkdir(tmp, 0o1777)
        planted = os.path.join(tmp, 'kalvero-%d' % os.geteuid())
        plant(planted, how)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_QPA_PLATFORM='xcb', TMPDIR=tmp,
                   KALVERO_START_PAUSE_MS='0')
        for name in ('XDG_RUNTIME_DIR', 'FIREBIRD_LOCK', 'FIREBIRD_TMP', 'FIREBIRD'):
            env.pop(name, None)
        catalogue = subprocess.Popen([placed], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        try:
            app = wait_for('the catalogue', catalogue_app)
            shown = wait_for('the message about %s' % planted,
                             lambda: labels_with(app, 'нет личной папки для рабочих файлов'))
            text = shown[0].name
            assert planted in text and why in text, text
            assert '/tmp/firebird' in text, text
            held = open_files(catalogue.pid)
            assert database not in held, 'the database is open: %s' % held
            assert not [p for p in held if p.startswith('/tmp/firebird')], 'engine files in /tmp/firebird: %s' % held
            assert press_ok(shown[0]), 'no button in the message'
            catalogue.send_signal(signal.SIGTERM)
            catalogue.wait(END_LIMIT)
            assert catalogue.returncode == 0, 'exit status %d' % catalogue.returncode
            assert not os.path.exists(os.path.join(planted, 'firebird')), 'the planted folder was used'
            print('%s planted: refused with "%s"; no engine started' % (how, why))
        finally:
            end((catalogue,))
finally:
    end((bus,))
    shutil.rmtree(folder, ignore_errors=True)
