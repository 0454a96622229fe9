#!/usr/bin/env python3
# A customer without a mouse: the real catalogue on the demo catalogue under a window manager, worked with key
# presses alone (xdotool, no pointer, no accessibility actions), and read back through the accessibility tree
# as a screen reader would. Tab goes round every region and back, Space narrows the list by a maker, the arrows
# choose a pattern, Space ticks a size, Enter on "Заказ" opens the order with that size in the basket, Enter in
# the quantity edits it without sending, Escape closes the form and gives the focus back to "Заказ".
# Run inside an X server and a D-Bus session: arguments are the catalogue program, the builder and the demo
# source folder. Exit 77 when the AT-SPI Python bindings, xdotool or openbox are missing (the test is skipped).
import shutil
import subprocess
import sys
import tempfile

try:
    import pyatspi
except ImportError:
    sys.exit(77)
if not shutil.which('xdotool') or not shutil.which('openbox'):
    sys.exit(77)

from atspi_support import build_catalogue, catalogue_app, end, find, labels_with, start_bus, start_catalogue, \
    wait_for, walk

program, builder, demo = sys.argv[1:4]

MAKERS = ['Trelleborg', 'Goodyear', 'Michelin', 'Nokian', 'Belshina']
APPLICATIONS = ['Сельхоз', 'Пром', 'Грузовые', 'Лесные', 'КГШ']


def key(*names):
    subprocess.run(['xdotool', 'key', '--clearmodifiers', *names], check=True)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def focused(app):
    """The control that has the keyboard: a table counts as itself, whichever cell is current."""
    def search(node, depth=0):
        if node is None or depth > 40:
            return None
        state = node.getState()
        if state.contains(pyatspi.STATE_FOCUSED) and state.contains(pyatspi.STATE_SHOWING):
            return node
        if node.getRoleName() in ('table', 'list', 'combo box'):
            return None
        for child in node:
            found = search(child, depth + 1)
            if found is not None:
                return found
        return None
    return search(app)


def place(node):
    """What tells two controls apart: role, name and where they are (the two size lists share a name)."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return node.getRoleName(), node.name, extents.x, extents.y


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return relation.getTarget(0).name
    return ''


def region(node):
    """The region a control belongs to, as the customer knows it."""
    role, name = node.getRoleName(), node.name
    if role == 'combo box':
        return labelled_by(node)
    return name


def press_and_wait(app, keys, before):
    """Presses keys and waits until the focus has moved away from before; the new focus."""
    key(*keys)
    return wait_for('the focus to move on from %s after %s' % (before and place(before), keys),
                    lambda: (lambda f: f if f is not None and (before is None or place(f) != place(before))
                             else None)(focused(app)))


def tab_round(app, start, backwards=False):
    """Tab (or Shift+Tab) until the focus is back on start; the regions visited, start last."""
    seen = []
    now = start
    for _ in range(60):
        now = press_and_wait(app, ['shift+Tab' if backwards else 'Tab'], now)
        seen.append(region(now))
        if place(now) == place(start):
            return seen
    sys.exit('Tab never came back round: %s' % seen)


def tab_to(app, now, wanted, limit=60):
    for _ in range(limit):
        if region(now) == wanted:
            return now
        now = press_and_wait(app, ['Tab'], now)
    sys.exit('Tab never reached %s' % wanted)


def table(app, name):
    for node in walk(app):
        if node.getRoleName() == 'table' and node.name == name and showing(node):
            return node
    return None


def makers_listed(app):
    t = table(app, 'Рисунки протектора')
    if t is None:
        return None
    cells = t.queryTable()
    for column in range(cells.nColumns):
        if cells.getColumnDescription(column) == 'Производитель':
            return [cells.getAccessibleAt(r, column).name for r in range(cells.nRows)]
    return None


def column_of(t, caption):
    cells = t.queryTable()
    for column in range(cells.nColumns):
        if cells.getColumnDescription(column) == caption:
            return column
    return -1


folder = tempfile.mkdtemp(prefix='kalvero-keys-')
bus = wm = catalogue = None
try:
    placed = build_catalogue(builder, demo, program, folder)
    bus = start_bus()
    wm = subprocess.Popen(['openbox'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    catalogue = start_catalogue(placed, folder)
    app = wait_for('the catalogue', catalogue_app)
    wait_for('the pattern list', lambda: makers_listed(app))
    wait_for('the window to have the keyboard', lambda: focused(app))

    # From start (the about panel in the details' place): one round over the filters, the lists and the
    # order button, in reading order, and back; Shift+Tab the same way round the other direction.
    first = press_and_wait(app, ['Tab'], focused(app))
    assert region(first) == 'Trelleborg', region(first)
    forward = tab_round(app, first)
    expected = MAKERS[1:] + ['включая снятые с производства'] + APPLICATIONS + \
        ['Поиск по размеру шины', 'Диаметр диска', 'Ширина протектора', 'Рисунки протектора',
         'Нагрузка не менее, кг', 'При скорости, км/ч']
    assert forward[:len(expected)] == expected, forward
    # The about panel's links stand in the details' place; "Заказ" ends the round.
    assert forward[len(expected):-1] and forward[-2] == 'Заказ', forward
    backward = tab_round(app, first, backwards=True)
    assert list(reversed(backward[:-1])) == forward[:-1], (forward, backward)

    # Space on "Nokian" takes its patterns out of the list; the focus stays on the button.
    nokian = tab_to(app, first, 'Nokian')
    before = makers_listed(app)
    assert 'Nokian' in before, before
    key('space')
    after = wait_for('a list without Nokian',
                     lambda: (lambda m: m if m and 'Nokian' not in m else None)(makers_listed(app)))
    assert set(before) - {'Nokian'} == set(after), (before, after)
    assert region(focused(app)) == 'Nokian'

    # The arrows in the pattern list choose a pattern: its sizes come up.
    now = tab_to(app, focused(app), 'Рисунки протектора')
    key('Down')
    sizes = wait_for('the sizes of the chosen pattern', lambda: table(app, 'Типоразмеры'))

    # With the details shown, a round from the pattern list visits every region of the window in reading order.
    regions = tab_round(app, now)
    # The demo catalogue carries technical data: the finder's button and the load table follow the sizes
    # ("Сравнить" waits, disabled, until two sizes are marked).
    everything = ['Trelleborg'] + expected + ['Типоразмеры', 'Подобрать замену выбранному размеру',
                                              'Нагрузка, кг, по давлению и скорости',
                                              'Описание рисунка протектора',
                                              'Печать листа рисунка протектора', 'Заказ']
    after_list = everything.index('Рисунки протектора') + 1
    assert regions == everything[after_list:] + everything[:after_list], regions

    # Space in the sizes table ticks the first size; its box is a named, checkable cell.
    tab_to(app, focused(app), 'Типоразмеры')
    tick_column = column_of(sizes, 'Заказать')
    assert tick_column >= 0
    tick = sizes.queryTable().getAccessibleAt(0, tick_column)
    assert tick.name.startswith('Заказать '), tick.name
    size = tick.name[len('Заказать '):]
    key('space')
    wait_for('the tick of %s' % size, lambda: tick.getState().contains(pyatspi.STATE_CHECKED))

    # Enter on "Заказ" opens the order form with that size in the basket.
    order_button = tab_to(app, focused(app), 'Заказ')
    key('Return')
    basket = wait_for('the order form\'s basket', lambda: table(app, 'Заказ'))
    form = wait_for('the order form', lambda: find(app, 'dialog', 'Оформление заказа'))
    cells = basket.queryTable()
    shown = [cells.getColumnDescription(c) for c in range(cells.nColumns)]
    assert shown == ['Параметры протектора', 'Количество'], shown  # the hidden columns stay hidden
    line_column = column_of(basket, 'Параметры протектора')
    quantity_column = column_of(basket, 'Количество')
    assert cells.nRows == 1 and size in cells.getAccessibleAt(0, line_column).name, \
        [cells.getAccessibleAt(0, c).name for c in range(cells.nColumns)]

    # Enter in the basket edits the quantity and Enter again commits it: nothing is sent.
    wait_for('the basket to have the keyboard', lambda: region(focused(app)) == 'Заказ' and
             focused(app).getRoleName() == 'table')
    # (A first Enter that reached "Отправить" would bring up the message about the empty name, which would
    # then take the keys, and the quantity would never change.)
    key('Return', 'ctrl+a', '7', 'Return')
    wait_for('the quantity 7', lambda: cells.getAccessibleAt(0, quantity_column).name == '7')
    assert not labels_with(app, 'Не заполнено'), 'Enter sent the order'
    assert form.getState().contains(pyatspi.STATE_SHOWING)

    # Escape closes the form; the keyboard is back on "Заказ".
    wait_for('the basket to have the keyboard again', lambda: focused(app).getRoleName() == 'table')
    key('Escape')
    wait_for('the order form to close', lambda: find(app, 'dialog', 'Оформление заказа') is None)
    wait_for('the focus back on "Заказ"', lambda: place(focused(app)) == place(order_button))
    print('keyboard alone: %d regions a round, %s ordered with quantity 7, nothing sent' % (len(regions), size))
finally:
    end((catalogue, wm, bus))
    shutil.rmtree(folder, ignore_errors=True)
