#!/usr/bin/env python3
# The disc goes away under the running catalogue: the real program runs from a loop image mounted in a
# private mount namespace, the image is detached, and a maker button is toggled through the accessibility
# tree. The warning must show exactly once and the program must then end with status 0.
# Run inside an X server and a D-Bus session; the script enters a private mount namespace itself. Arguments
# are the catalogue program, the builder and the demo source folder. Exit 77 (skipped) without root or the tools.
import os
import shutil
import subprocess
import sys
import tempfile
import time

WARNING = 'Диск не в дисководе. Программа будет закрыта'

if os.geteuid() != 0 or not shutil.which('mkfs.ext4') or not shutil.which('mount'):
    sys.exit(77)
try:
    import pyatspi
except ImportError:
    sys.exit(77)

program, builder, demo = sys.argv[1:4]

# Mounts of the test stay in a mount namespace of its own.
if os.environ.get('KALVERO_PRIVATE_MOUNTS') != '1':
    if not shutil.which('unshare'):
        sys.exit(77)
    os.environ['KALVERO_PRIVATE_MOUNTS'] = '1'
    os.execvp('unshare', ['unshare', '-m', '--propagation', 'private', sys.executable] + sys.argv)


from atspi_support import (build_catalogue, catalogue_app, end, find, labels_with, press_ok,  # noqa: E402
                           start_bus, start_catalogue, toggle, wait_for)


def catalogue_output():
    status = catalogue.poll() if catalogue else None
    try:
        with open(os.path.join(folder, 'catalogue.log'), 'rb') as f:
            output = f.read().decode('utf-8', 'replace')[-2000:]
    except OSError:
        output = ''
    return '(catalogue status %s)\n%s' % (status, output)


folder = tempfile.mkdtemp(prefix='kalvero-disc-')
disc = os.path.join(folder, 'disc')
bus = catalogue = None
mounted = False
try:
    image = os.path.join(folder, 'disc.img')
    # Room for the program (a sanitizer build is twice the size) and the catalogue built from the demo.
    demo_bytes = sum(os.path.getsize(os.path.join(d, n)) for d, _, names in os.walk(demo) for n in names)
    with open(image, 'wb') as f:
        f.truncate(os.path.getsize(program) + 2 * demo_bytes + 64 * 1024 * 1024)
    subprocess.run(['mkfs.ext4', '-q', '-F', image], check=True)
    os.mkdir(disc)
    subprocess.run(['mount', '-o', 'loop', image, disc], check=True)
    mounted = True
    placed = build_catalogue(builder, demo, program, disc)

    bus = start_bus()
    log = open(os.path.join(folder, 'catalogue.log'), 'wb')
    catalogue = start_catalogue(placed, folder, log, KALVERO_START_PAUSE_MS='0')
    app = wait_for('the catalogue', catalogue_app, catalogue_output)
    nokian = wait_for('the Nokian button', lambda: find(app, 'check box', 'Nokian'))

    subprocess.run(['umount', '-l', disc], check=True)
    mounted = False

    # The warning comes at the first filter change after the volume event has reached the program; until
    # then a change only refreshes the list. Change the filter until it shows.
    def warned():
        shown = labels_with(app, WARNING)
        if not shown:
            toggle(nokian)
        return shown

    shown = wait_for('the warning', warned, catalogue_output)
    assert len(shown) == 1, 'the warning shows %d times at once' % len(shown)
    assert press_ok(shown[0]), 'no button in the warning'
    # The box closes, or the program ends with it; until then the tree may still show the closing box.
    wait_for('the warning to go', lambda: catalogue.poll() is not None or not labels_with(app, WARNING),
             catalogue_output)

    deadline = time.monotonic() + 120  # an upper bound for a slow machine, not a measure
    while catalogue.poll() is None and time.monotonic() < deadline:
        again = labels_with(app, WARNING)
        assert not again, 'the warning shows again after it was dismissed'
        time.sleep(0.3)
    assert catalogue.poll() is not None, 'the program is still running after the warning'
    assert catalogue.returncode == 0, 'exit status %d' % catalogue.returncode
    print('removed disc: one warning, then the program ended with status 0')
finally:
    end((catalogue, bus))
    if mounted:
        subprocess.run(['umount', '-l', disc])
    shutil.rmtree(folder, ignore_errors=True)
