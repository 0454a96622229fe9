#!/usr/bin/env python3
# What a screen reader meets: every showing control a user can work in the main window (with a pattern's
# details shown), in the order form and in the message box has a name and a role that fits it; a size list is
# named by its label, a tick by its size; the grids expose only the columns they show; the empty-list note is
# not reported while the list covers it.
# Run inside an X server and a D-Bus session: arguments are the catalogue program, the builder and the demo
# source folder. Exit 77 when the AT-SPI Python bindings are missing (the test is then skipped).
import shutil
import sys
import tempfile

try:
    import pyatspi
except ImportError:
    sys.exit(77)

from atspi_support import build_catalogue, catalogue_app, end, find, labels_with, start_bus, start_catalogue, \
    wait_for, walk

program, builder, demo = sys.argv[1:4]

# Roles a user works with, and the ones that fit each kind of control.
INTERACTIVE = {'push button', 'toggle button', 'check box', 'radio button', 'combo box', 'text', 'entry',
               'password text', 'table', 'tree table', 'list', 'link', 'menu item', 'spin button', 'slider',
               'page tab'}
EXPECTED_ROLES = {
    'Trelleborg': {'check box', 'toggle button'},
    'Сельхоз': {'check box', 'toggle button'},
    'включая снятые с производства': {'check box'},
    'Поиск по размеру шины': {'text', 'entry'},
    'Рисунки протектора': {'table'},
    'Типоразмеры': {'table'},
    'Описание рисунка протектора': {'table'},
    'Печать листа рисунка протектора': {'push button'},
    'Заказ': {'push button', 'table'},
    'Компания/ФИО': {'text', 'entry'},
    'eMail': {'text', 'entry'},
    'Телефон': {'text', 'entry'},
    'Сообщение': {'text', 'entry'},
    'Отправить': {'push button'},
    'Закрыть': {'push button'},
}


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return relation.getTarget(0).name
    return ''


def controls(window):
    """The showing controls of a window a user can work, without the cells of its tables."""
    found = []

    def visit(node, depth=0):
        if node is None or depth > 40 or not showing(node):
            return
        role = node.getRoleName()
        if role in INTERACTIVE or node.getState().contains(pyatspi.STATE_FOCUSABLE):
            found.append(node)
        if role in ('table', 'tree table', 'list', 'combo box'):
            return
        for child in node:
            visit(child, depth + 1)
    visit(window)
    return found


def audit(window, what):
    """The problems of a window's controls, as lines of text."""
    problems = []
    for node in controls(window):
        role = node.getRoleName()
        if role == 'scroll bar':
            continue  # not reached by the keyboard; the arrow keys scroll
        name = labelled_by(node) if role == 'combo box' else node.name
        if not (name or '').strip():
            problems.append('%s: a nameless %s' % (what, role))
            continue
        fitting = EXPECTED_ROLES.get(name)
        if fitting and role not in fitting:
            problems.append('%s: "%s" is a %s' % (what, name, role))
    return problems


def window_of(app, role, name):
    for node in app:
        if node is not None and (role is None or node.getRoleName() == role) and \
                (name is None or node.name == name) and showing(node):
            return node
    return None


def table(app, name):
    for node in walk(app):
        if node.getRoleName() == 'table' and node.name == name and showing(node):
            return node
    return None


def columns(t):
    cells = t.queryTable()
    return [cells.getColumnDescription(c) for c in range(cells.nColumns)]


def press(node):
    try:
        node.queryAction().doAction(0)
    except Exception:
        pass  # a modal window it opens may hold the answer back; what it did is awaited instead


folder = tempfile.mkdtemp(prefix='kalvero-audit-')
bus = catalogue = None
try:
    placed = build_catalogue(builder, demo, program, folder)
    bus = start_bus()
    catalogue = start_catalogue(placed, folder)
    app = wait_for('the catalogue', catalogue_app)
    patterns = wait_for('the pattern list', lambda: table(app, 'Рисунки протектора'))
    wait_for('patterns in the list', lambda: patterns.queryTable().nRows > 0)
    assert not labels_with(app, 'Ничего не найдено'), 'the covered note is reported'
    wait_for('the count beside the list', lambda: labels_with(app, 'Найдено рисунков: '))

    # A pattern chosen through the table's selection, as a screen reader chooses one.
    patterns.queryTable().addRowSelection(0)
    sizes = wait_for('the sizes of the chosen pattern', lambda: table(app, 'Типоразмеры'))
    wait_for('sizes in the table', lambda: sizes.queryTable().nRows > 0)
    main = window_of(app, None, 'Кальверо - Каталог продукции 2011')
    assert main is not None
    problems = audit(main, 'main window')
    audited = len(controls(main))
    assert audited >= 20, audited  # the filters, lists, tables and buttons were all found

    lists = sorted(labelled_by(n) for n in controls(main) if n.getRoleName() == 'combo box')
    assert lists == ['Диаметр диска', 'Ширина протектора'], lists
    shown = columns(sizes)
    assert shown == ['Диаметр диска', 'Типоразмер', 'Параметры протектора', 'Заказать'], shown
    tick = sizes.queryTable().getAccessibleAt(0, shown.index('Заказать'))
    assert tick.name.startswith('Заказать ') and len(tick.name) > len('Заказать '), tick.name
    # (Qt 6.4's bridge passes on the checked state only; the keyboard check sees the tick become checked.)

    # The order form (its basket, with the columns it shows, is read by the keyboard check).
    press(find(app, 'push button', 'Заказ'))
    form = wait_for('the order form', lambda: window_of(app, 'dialog', 'Оформление заказа'))
    problems += audit(form, 'order form')
    audited += len(controls(form))
    for field in ('Компания/ФИО', 'eMail'):
        node = find(app, 'text', field)
        assert node is not None and node.description == 'Обязательное поле', (field, node and node.description)

    # The message box: "Отправить" with the name empty.
    press(find(app, 'push button', 'Отправить'))
    message = wait_for('the message about the empty name', lambda: labels_with(app, 'Не заполнено'))[0]
    box = message
    while box is not None and box.getRoleName() not in ('dialog', 'alert', 'frame', 'window'):
        box = box.parent
    problems += audit(box, 'message box')
    press(find(box, 'push button', 'Ок'))
    wait_for('the message box to close', lambda: not labels_with(app, 'Не заполнено'))

    assert not problems, '\n'.join(problems)
    print('audited %d controls of the main window, the order form and the message box' % audited)
finally:
    end((catalogue, bus))
    shutil.rmtree(folder, ignore_errors=True)
