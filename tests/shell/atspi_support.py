# What the accessibility checks share: walking the program's tree as a screen reader sees it, finding a
# control by role and name, and waiting for something to appear. Import only after pyatspi is known to load.
import os
import shutil
import signal
import subprocess
import sys
import time

import pyatspi

LIMIT = 120  # seconds: an upper bound for a slow machine, not a measure


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        if child is not None and child.getRoleName() != 'list':  # the size lists' hundreds of entries
            yield from walk(child, depth + 1)


def catalogue_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == 'KalveroCatalog':
            return app
    return None


def wait_for(what, check, describe=lambda: ''):
    """check() until it gives something; otherwise end the script with what was awaited and describe()."""
    end = time.monotonic() + LIMIT
    while time.monotonic() < end:
        try:
            found = check()
        except Exception:
            found = None
        if found:
            return found
        time.sleep(0.3)
    sys.exit('timed out waiting for %s %s' % (what, describe()))


def find(app, role, name):
    for node in walk(app):
        if node.getRoleName() == role and node.name == name and \
                node.getState().contains(pyatspi.STATE_SHOWING):
            return node
    return None


def pattern_list_makers(app):
    """The maker column of the pattern list as shown, or None while no list shows."""
    for node in walk(app):
        if node.getRoleName() == 'table' and node.getState().contains(pyatspi.STATE_SHOWING):
            table = node.queryTable()
            if table.nColumns >= 3 and table.getColumnDescription(1) == 'Производитель':
                return [table.getAccessibleAt(r, 1).name for r in range(table.nRows)]
    return None


def labels_with(app, text):
    """The showing labels whose text holds text (a message box's text is such a label)."""
    try:
        return [n for n in walk(app) if n.getRoleName() == 'label' and text in (n.name or '') and
                n.getState().contains(pyatspi.STATE_SHOWING)]
    except Exception:
        return []


def toggle(check_box):
    """Presses a check box (a filter button) by its "Toggle" action."""
    action = check_box.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    try:
        action.doAction(names.index('Toggle'))
    except Exception:
        pass  # a modal message keeps the program from answering until it is dismissed


def press_ok(label):
    """Presses the button of the message box that shows label; False when it has none."""
    dialog = label
    while dialog is not None and dialog.getRoleName() not in ('dialog', 'alert', 'frame', 'window'):
        dialog = dialog.parent
    for node in walk(dialog):
        if node.getRoleName() == 'push button':
            try:
                node.queryAction().doAction(0)
            except Exception:
                pass  # the program may end before it answers
            return True
    return False


def builder_command(builder):
    """The builder as this test runs it: it refuses root unless told (tests in a container run as root)."""
    return [builder] + (['--allow-root'] if os.geteuid() == 0 else [])


def build_catalogue(builder, demo, program, folder):
    """The demo catalogue built into folder, with the program beside it as on a disc; the program's path."""
    subprocess.run(builder_command(builder) + ['--draw-artwork', demo, folder], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    shutil.copy(program, folder)
    return os.path.join(folder, os.path.basename(program))


def start_catalogue(program, work, output=subprocess.DEVNULL, **settings):
    """Starts the catalogue with accessibility on and a runtime folder of its own under work (the
    single-instance lock lives there, so a catalogue someone else runs on this machine does not turn this
    one away)."""
    runtime = os.path.join(work, 'run')
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_QPA_PLATFORM='xcb', XDG_RUNTIME_DIR=runtime,
               **settings)
    return subprocess.Popen([program], cwd=work, env=env, stdout=output, stderr=output, start_new_session=True)


def start_bus():
    return subprocess.Popen(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)


def end(processes):
    """Ends the processes this script started, each with the process group it leads (what they started in
    turn, such as the bus's daemon, goes with them)."""
    for process in processes:
        if process is None:
            continue
        if process.poll() is None:
            signal_group(process, signal.SIGTERM)
            try:
                process.wait(20)
            except subprocess.TimeoutExpired:
                pass
        signal_group(process, signal.SIGKILL)
        process.wait()


def signal_group(process, number):
    """Signals the process group the process leads, or the process alone when it leads none."""
    try:
        if os.getpgid(process.pid) == process.pid:
            os.killpg(process.pid, number)
        else:
            process.send_signal(number)
    except (ProcessLookupError, PermissionError):
        pass
