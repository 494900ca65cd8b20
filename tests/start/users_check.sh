#!/usr/bin/env bash
# Real-process check of the users' stores: a listed user whose record
# cannot be read shows a card that says so; a user list overwritten with
# random bytes is kept aside and made again from the users' records, so the
# Users page still names every user whose record reads, the one that does
# not read is named in the notice after the login, and a user added then
# takes an id no record holds; a user's device list that cannot be read is
# said on his card and kept aside, told, at the save; so is his record,
# and the save keeps the group and channel of his list; a record put back
# after the list was made again is listed again; with the list emptied a
# new user takes an id above the one still written in a cut record; the
# administrator whose own record is cut is refused with words and a log
# line that name the file to mend. A record that is a link to itself keeps
# its user's card, told and logged, and his name; a delete that cannot take
# a user's record away (his folder a link) is told and leaves him listed
# across a restart.
# Usage: users_check.sh RUN_DIR OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
check_init "$2"

seed_admin_tree "$RUN"
EXE=$T/bin/Zorv3
export QT_MESSAGE_PATTERN='%{type} %{category}: %{message}'
unset QT_LOGGING_RULES
export ZORV_ARCHIVIST3_PORT=$((20000 + RANDOM % 12000))
USERS=$T/User
LIST=$USERS/admin/userlist.xml
shot() { import -window root "$1"; }

# put_user NAME ID POWER: a normal user with the administrator's (empty)
# password text, rights POWER.
put_user() {
  mkdir -p "$USERS/$1"
  printf '<?xml version="1.0" encoding="UTF-8" ?>\n<Userinfo UserName="%s" PicturePath="" UserPhone="" UserPassword="2696B238E6E73F90" UserID="%s" UserType="0" UserPower="%s" />\n' \
    "$1" "$2" "$3" > "$USERS/$1/userinfo.xml"
}
put_user bob 2 3
put_user dave 5 1
cat > "$LIST" << 'EOF'
<?xml version="1.0" encoding="UTF-8" ?>
<Userinfo>
    <GlobalID ID="6" />
    <User UserID="1" UserName="admin" />
    <User UserID="2" UserName="bob" />
    <User UserID="5" UserName="dave" />
</Userinfo>
EOF
cp "$USERS/dave/userinfo.xml" "$T/dave.whole"
# dave's record cut in half.
head -c $(($(stat -c %s "$USERS/dave/userinfo.xml") / 2)) "$USERS/dave/userinfo.xml" > "$T/dave.xml"
cp "$T/dave.xml" "$USERS/dave/userinfo.xml"
BOB_RECORD=$(cat "$USERS/bob/userinfo.xml")

# cards_named NAME...: the Users page shows a card for each NAME.
cards_named() {
  local name
  layout_trace
  for name in "$@"; do [ -n "$(widget_box m_lbUserName "$name")" ] || return 1; done
}
names_traced() { grep ' widget .*/m_lbUserName ' "$T/layout.txt" | awk '{print $NF}' | tr '\n' ' '; }
# open_card NAME: opens NAME's card (a click on its title: his device table
# shows); a click the window did not take yet (a busy machine) is made again.
open_card() {
  for _ in 1 2 3; do
    click_box "$(widget_box m_lbUserName "$1")"
    caught_up
    [ -n "$(widget_box m_tableDevice)" ] && return 0
  done
  fail "$1's card did not open"
}

# 1. The list names dave, whose record does not read: his card says so, and
# so does the card opened to edit him; nothing is written.
start_traced_as_admin "$T/card.err" "a user whose record is cut"
open_tab tabpage_PersonnelManage CPersonnelManagePage
wait_until 'cards_named admin bob dave' 20 ||
  fail "the Users page does not name admin, bob and dave: $(names_traced)"
UNREAD="This user.s record could not be read, so the rights are not known: .*"
wait_widget m_lbPower 10 "$UNREAD" > /dev/null ||
  { shot "$OUT/card-untold.png"; fail "dave's card does not say his record did not load: $(grep 'widget .*/m_lbPower ' "$T/layout.txt" || true)"; }
[ "$(grep -c " widget .*/m_lbPower .*This user.s record could not be read" "$T/layout.txt")" = 1 ] ||
  fail "another card than dave's says its record did not load"
caught_up
shot "$OUT/unread-card.png"
open_card dave
click_widget m_btnEdit
wait_widget m_editUserName 10 > /dev/null || fail "no edit panel for dave"
wait_until 'layout_trace; [ "$(grep -c " widget .*/m_lbPower .*This user.s record could not be read" "$T/layout.txt")" -ge 1 ] &&
  [ -n "$(widget_box m_btnOk)" ]' 10 || fail "the card being edited does not say dave's record did not load"
caught_up
shot "$OUT/unread-card-edit.png"
click_widget m_btnCancel
cmp -s "$T/dave.xml" "$USERS/dave/userinfo.xml" || fail "dave's record was written"
echo "ok: the card of a user whose record does not read says so, in the list and when edited"

# 2. The list overwritten with 700 random bytes: kept aside and told, made
# again from the records: admin and bob are named; dave's record, which
# does not read, is named in the notice and left as it was.
stop_client
head -c 700 /dev/urandom > "$LIST"
cp "$LIST" "$T/list.bad"
start_traced_as_admin "$T/lost.err" "a damaged user list"
wn=$(risen_notice "$A") || { shot "$OUT/lost-untold.png"; fail "the damaged list was not told"; }
eval "$(xdotool getwindowgeometry --shell "$wn")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
wait_widget textEdit 10 ".* ${LIST//./[.]}[.]bad .*These users' records cannot be read.* ${USERS//./[.]}/dave/userinfo[.]xml" > /dev/null ||
  fail "the notice does not name the kept list and dave's record: $(grep 'widget .*textEdit' "$T/layout.txt" | tail -n 1)"
import -window root "$OUT/lost-list.png"
import -window "$wn" "$OUT/lost-list-notice.png"
# Its end, with dave's record, rolled into view.
xdotool click --repeat 6 --delay 50 5
caught_up
import -window "$wn" "$OUT/lost-list-notice-end.png"
answer_window "$wn" Escape
cmp -s "$T/list.bad" "$LIST.bad" || fail "the damaged list was not kept aside as it was"
grep -q "^warning zorv.core: user record unreadable, left as it is: \"$USERS/dave/userinfo.xml\"" "$T/lost.err" ||
  fail "dave's record was not logged: $(grep -i 'record' "$T/lost.err" || true)"
cmp -s "$T/dave.xml" "$USERS/dave/userinfo.xml" || fail "dave's record was written"
grep -q 'UserID="2" UserName="bob"' "$LIST" || fail "the list written in place does not name bob: $(cat "$LIST")"
open_tab tabpage_PersonnelManage CPersonnelManagePage
wait_until 'cards_named admin bob' 20 || { shot "$OUT/lost-list-page.png"; fail "the Users page does not name admin and bob: $(names_traced)"; }
caught_up
shot "$OUT/lost-list-page.png"
echo "ok: a damaged user list kept aside and told with the record that does not read; the page names admin and bob"

# 3. carol added: she takes an id no record holds; "bob" is refused and his
# record stays.
# add_user NAME: fills the add form with NAME and an empty password and
# presses OK.
add_user() {
  click_widget m_btnAdd
  wait_widget m_editUserName 10 > /dev/null || fail "no add form"
  click_widget m_editUserName
  xdotool key --clearmodifiers ctrl+a BackSpace
  type_in "$WM" "$1" || fail "the main window went before the name was typed"
  caught_up
  click_widget m_btnOk
}
add_user carol
wait_until "[ -f '$USERS/carol/userinfo.xml' ]" 20 || { shot "$OUT/carol-failed.png"; fail "carol was not added"; }
wait_until 'cards_named carol bob admin' 10 || fail "no card for carol: $(names_traced)"
grep -q 'UserID="3"' "$USERS/carol/userinfo.xml" ||
  fail "carol did not take a new id: $(cat "$USERS/carol/userinfo.xml")"
grep -q 'UserID="3" UserName="carol"' "$LIST" || fail "the list does not name carol under 3: $(cat "$LIST")"
caught_up
shot "$OUT/carol-added.png"
# add_refused NAME SHOT: adding NAME is refused as an existing user's name
# (OUT/SHOT.png when no refusal comes); the add is cancelled.
add_refused() {
  add_user "$1"
  WP=$(new_window "$A" '^Prompt$' 20) || { shot "$OUT/$2.png"; fail "adding $1 again was not refused"; }
  wait_widget m_Tips 10 "A user of that name exists.*" > /dev/null ||
    fail "the refusal of $1 is not the existing user's: $(grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"
  answer_window "$WP" Return
  click_widget m_btnCancel
}
add_refused bob bob-again
[ "$(cat "$USERS/bob/userinfo.xml")" = "$BOB_RECORD" ] || fail "bob's record was written over"
echo "ok: carol takes id 3, bob cannot be added again and his record stays"

# 4. bob's device list overwritten with 900 random bytes: his card says it
# could not be read, and a save keeps it aside, told, before the new one.
stop_client
head -c 900 /dev/urandom > "$USERS/bob/data.xml"
cp "$USERS/bob/data.xml" "$T/bob-data.bad"
start_traced_as_admin "$T/devices.err" "a user whose device list is garbage"
open_tab tabpage_PersonnelManage CPersonnelManagePage
wait_until 'cards_named admin bob carol' 20 || fail "the Users page does not name admin, bob and carol: $(names_traced)"
open_card bob
DEVICES_UNREAD="This user.s device list could not be read, so his devices are not known: .*"
wait_widget m_lbDevicesUnread 10 "$DEVICES_UNREAD" > /dev/null ||
  { shot "$OUT/devices-untold.png"; fail "bob's card does not say his device list did not load"; }
caught_up
shot "$OUT/devices-unread-card.png"
click_widget m_btnEdit
wait_widget m_editUserName 10 > /dev/null || fail "no edit panel for bob"
wait_widget m_lbDevicesUnread 10 "$DEVICES_UNREAD" > /dev/null ||
  fail "the card being edited does not say bob's device list did not load"
caught_up
shot "$OUT/devices-unread-edit.png"
click_widget m_btnOk
prompt_told "This user.s device list could not be read[.] It is kept aside as named below; .* ${USERS//./[.]}/bob/data[.]xml[.]bad" devices-kept-aside
cmp -s "$T/bob-data.bad" "$USERS/bob/data.xml.bad" || fail "bob's device list was not kept aside as it was"
head -c 5 "$USERS/bob/data.xml" | grep -q '<?xml' || fail "no new device list was written for bob"
grep -q "^warning zorv.core: store unreadable, kept aside as \"$USERS/bob/data.xml.bad\"" "$LOG" ||
  fail "the device list kept aside was not logged"
wait_until '! cards_named bob || [ -z "$(widget_box m_lbDevicesUnread)" ]' 10 ||
  fail "bob's card still says his device list did not load"
echo "ok: bob's unreadable device list is said on his card and kept aside, told, at the save"

# 4b. bob's record cut in half, his device list holding a group, a device
# and a video channel: his card says the record could not be read; a save
# of his card with a right added keeps the record aside, told, writes a new
# one and leaves his device list as it was.
stop_client
BOB=$USERS/bob
head -c $(($(stat -c %s "$BOB/userinfo.xml") / 2)) "$BOB/userinfo.xml" > "$T/bob-record.bad"
cp "$T/bob-record.bad" "$BOB/userinfo.xml"
cat > "$BOB/data.xml" << 'EOF'
<?xml version="1.0" encoding="UTF-8" ?>
<GlobalID ID="31" />
<OrgInfo>
    <Org ID="21" OrgID="0" OrgName="Yard" OrgType="1" />
</OrgInfo>
<DeviceInfo>
    <Device ID="7" />
</DeviceInfo>
<VideoChannelInfo>
    <Video ID="7" ChannelNo="1" OrgID="21" />
</VideoChannelInfo>
EOF
cp "$BOB/data.xml" "$T/bob-data.xml"
start_traced_as_admin "$T/record.err" "a user whose record is cut and whose list holds groups"
open_tab tabpage_PersonnelManage CPersonnelManagePage
wait_until 'cards_named admin bob carol' 20 || fail "the Users page does not name admin, bob and carol: $(names_traced)"
wait_widget m_lbPower 10 "$UNREAD" > /dev/null ||
  { shot "$OUT/record-untold.png"; fail "bob's card does not say his record did not load"; }
open_card bob
click_widget m_btnEdit
wait_widget m_editUserName 10 > /dev/null || fail "no edit panel for bob"
click_widget m_btnPtz
caught_up
shot "$OUT/record-unread-edit.png"
click_widget m_btnOk
prompt_told "This user.s record could not be read[.] It is kept aside as named below; .* ${BOB//./[.]}/userinfo[.]xml[.]bad" record-kept-aside
cmp -s "$T/bob-record.bad" "$BOB/userinfo.xml.bad" || fail "bob's record was not kept aside as it was"
grep -q 'UserName="bob".*UserID="2" UserType="0" UserPower="4"' "$BOB/userinfo.xml" ||
  fail "no new record with the right set was written for bob: $(cat "$BOB/userinfo.xml")"
grep -q "^warning zorv.core: store unreadable, kept aside as \"$BOB/userinfo.xml.bad\"" "$LOG" ||
  fail "the record kept aside was not logged"
cmp -s "$T/bob-data.xml" "$BOB/data.xml" ||
  fail "bob's device list was changed by the save of his record: $(cat "$BOB/data.xml")"
wait_until 'layout_trace; ! grep -q " widget .*/m_lbPower .*This user.s record could not be read" "$T/layout.txt"' 10 ||
  fail "bob's card still says his record did not load"
caught_up
shot "$OUT/record-rewritten.png"
echo "ok: bob's unreadable record is kept aside, told, at the save; his group, device and channel stay"

# 5. dave's record put back byte for byte after the list was made again
# without him: the administrator's login lists him again under his own id.
stop_client
cp "$T/dave.whole" "$USERS/dave/userinfo.xml"
start_traced_as_admin "$T/back.err" "a user's record put back"
open_tab tabpage_PersonnelManage CPersonnelManagePage
wait_until 'cards_named admin bob carol dave' 20 ||
  { shot "$OUT/record-back-page.png"; fail "the Users page does not name dave again: $(names_traced)"; }
grep -q 'UserID="5" UserName="dave"' "$LIST" || fail "the list does not name dave under 5: $(cat "$LIST")"
caught_up
shot "$OUT/record-back-page.png"
echo "ok: a record put back after the list was made again is listed again under its own id"

# 6. The list emptied and dave's record (id 5, the highest) cut after its
# id: gina takes an id no record holds, the cut one included.
stop_client
: > "$LIST"
DAVE_CUT=$(grep -o '^.*UserID="5"' "$T/dave.whole" | head -n 1)
printf '%s\n' "$(head -n 1 "$T/dave.whole")" > "$USERS/dave/userinfo.xml"
printf '%s' "$DAVE_CUT" >> "$USERS/dave/userinfo.xml"
grep -q 'UserID="5"$' "$USERS/dave/userinfo.xml" || fail "dave's record was not cut after its id"
start_traced_as_admin "$T/ids.err" "an empty list and a record cut after its id"
wn=$(risen_notice "$A") || fail "the empty list was not told"
answer_window "$wn" Escape
open_tab tabpage_PersonnelManage CPersonnelManagePage
wait_until 'cards_named admin bob carol' 20 || fail "the Users page does not name admin, bob and carol: $(names_traced)"
add_user gina
wait_until "[ -f '$USERS/gina/userinfo.xml' ]" 20 || { shot "$OUT/gina-failed.png"; fail "gina was not added"; }
grep -q 'UserID="6"' "$USERS/gina/userinfo.xml" ||
  fail "gina did not take an id above dave's: $(cat "$USERS/gina/userinfo.xml")"
wait_until 'cards_named gina carol bob admin' 10 || fail "no card for gina: $(names_traced)"
caught_up
shot "$OUT/gina-added.png"
echo "ok: gina takes id 6, above the id still written in dave's cut record"

# 6b. bob's record a link to itself, hank's folder a link to a folder
# outside User: bob keeps his card, which says his record could not be
# read, the log names the file, "bob" cannot be added, and his entry, id
# and link stay; hank's delete cannot take his record away, so it is told,
# and after a restart he is still listed, his record as it was.
stop_client
rm "$BOB/userinfo.xml"
ln -s userinfo.xml "$BOB/userinfo.xml"
put_user hank 7 1
mkdir -p "$T/outside"
mv "$USERS/hank" "$T/outside/hank"
ln -s "$T/outside/hank" "$USERS/hank"
cp "$T/outside/hank/userinfo.xml" "$T/hank.xml"
start_traced_as_admin "$T/links.err" "a record that is a link to itself and a folder that is a link"
open_tab tabpage_PersonnelManage CPersonnelManagePage
wait_until 'cards_named admin bob carol gina hank' 20 ||
  { shot "$OUT/links-page.png"; fail "the Users page does not name admin, bob, carol, gina and hank: $(names_traced)"; }
wait_widget m_lbPower 10 "$UNREAD" > /dev/null ||
  { shot "$OUT/self-link-untold.png"; fail "bob's card does not say his record did not load"; }
[ "$(grep -c " widget .*/m_lbPower .*This user.s record could not be read" "$T/layout.txt")" = 1 ] ||
  fail "another card than bob's says its record did not load"
grep -q "^warning zorv.ui.users: user record unreadable, his card says so: \"$BOB/userinfo.xml\"" "$LOG" ||
  fail "bob's unreadable record was not logged: $(grep -i unreadable "$LOG" || true)"
caught_up
shot "$OUT/self-link-card.png"
add_refused bob self-link-add
[ "$(readlink "$BOB/userinfo.xml")" = userinfo.xml ] || fail "bob's record, a link to itself, was replaced"
grep -q 'UserID="2" UserName="bob"' "$LIST" || fail "the list does not name bob under 2: $(cat "$LIST")"
echo "ok: a record that is a link to itself keeps its user's card, told and logged; his name is refused"
open_card hank
click_widget m_btnDelete
WP=$(new_window "$A" '^Prompt$' 20) || fail "no question before hank's delete"
wait_widget m_Tips 10 "Do you want to delete the user hank" > /dev/null || fail "the question does not name hank"
answer_window "$WP" Return
WP=$(new_window "$A" '^Prompt$' 20) || { shot "$OUT/link-delete-untold.png"; fail "the delete of hank, whose folder is a link, was not told"; }
wait_widget m_Tips 10 "The user.s folder could not be removed.* ${USERS//./[.]}/hank" > /dev/null ||
  fail "the prompt does not name hank's folder: $(grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"
caught_up
shot "$OUT/link-delete-told.png"
import -window "$WP" "$OUT/link-delete-prompt.png"
answer_window "$WP" Return
grep -q "^warning zorv.ui.users: user folder could not be removed, the user is not deleted: \"$USERS/hank\"" "$LOG" ||
  fail "the refused delete was not logged"
wait_until 'cards_named hank' 5 || fail "hank's card went: $(names_traced)"
stop_client
start_traced_as_admin "$T/relist.err" "a user whose delete was refused"
open_tab tabpage_PersonnelManage CPersonnelManagePage
wait_until 'cards_named admin bob carol gina hank' 20 ||
  { shot "$OUT/link-delete-restart.png"; fail "after the restart the Users page does not name hank as before: $(names_traced)"; }
grep -q 'UserName="hank"' "$LIST" || fail "the list no longer names hank: $(cat "$LIST")"
cmp -s "$T/hank.xml" "$T/outside/hank/userinfo.xml" || fail "hank's record behind the link was changed"
caught_up
shot "$OUT/link-delete-restart.png"
echo "ok: the delete of a user whose folder is a link is told, and he is still listed after a restart"

# 7. The administrator's own record cut in half: the login refuses him and
# the words and the log name the file to mend.
stop_client
ADMIN=$USERS/admin/userinfo.xml
head -c $(($(stat -c %s "$ADMIN") / 2)) "$ADMIN" > "$T/admin.xml"
cp "$T/admin.xml" "$ADMIN"
refused_login "$T/refused.err" "the administrator's cut record" admin-cut
wait_widget m_Tips 10 "This user's record cannot be read, .* mend: ${ADMIN//./[.]}" > /dev/null ||
  { shot "$OUT/admin-cut-untold.png"; fail "the refusal does not name the file: $(grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"; }
grep -q "^warning zorv.ui.users: user record unreadable, the password is not checked: \"$ADMIN\"" "$LOG" ||
  fail "no log line names the file: $(grep -i unreadable "$LOG" || true)"
caught_up
shot "$OUT/admin-cut.png"
import -window "$WP" "$OUT/admin-cut-prompt.png"
answer_window "$WP" Return
window_shown "$WL" || fail "the login dialog went after the refusal"
cmp -s "$T/admin.xml" "$ADMIN" || fail "the cut record was changed"
echo "ok: the administrator's cut record refused, the words and the log name it"
stop_client
echo "users checks passed"
