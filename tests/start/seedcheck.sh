# Shared by the real-process checks that start from the seed
# administrator's catalogue (sourced after checkrun.sh).

# seed_check OUT_DIR RUN_DIR: check_init with OUT_DIR; LOG, the client's
# standard error, and its last lines and the simulator's shown on failure;
# the screenshots of an earlier run removed; RUN_DIR's runtime tree with
# its User folder copied into T; DATA, the administrator's catalogue.
seed_check() {
  check_init "$1"
  LOG=$T/client.err
  FAIL_LOGS=("$LOG:60" "$T/simdev.out:20")
  rm -f "$OUT"/*.png
  copy_run_tree "$2" User
  DATA=$T/User/admin/data.xml
  [ -s "$DATA" ] || fail "the seed administrator has no data.xml"
}

# dev_id NAME: the catalogue's id of device NAME.
dev_id() { sed -n "s/.*<Device ID=\"\([0-9]*\)\" .*DevName=\"$1\".*/\1/p" "$DATA"; }

# add_video_group NAME DEVICE:CHANNEL...: a video group NAME under the root
# group of the catalogue DATA, holding the channels (from 0) of the devices
# named, in that order.
add_video_group() {
  python3 - "$DATA" "$@" <<'PY'
import re, sys
path, name, entries = sys.argv[1], sys.argv[2], sys.argv[3:]
text = open(path).read()
ids = {m.group(2): m.group(1) for m in re.finditer(r'<Device ID="(\d+)" [^>]*DevName="([^"]+)"', text)}
group = int(re.search(r'<GlobalID ID="(\d+)"', text).group(1)) + 1
root = re.search(r'<Org ID="(\d+)" OrgID="0"', text).group(1)
text = re.sub(r'<GlobalID ID="\d+"', '<GlobalID ID="%d"' % group, text, count=1)
org = '<Org ID="%d" OrgID="%s" OrgName="%s" OrgType="1" />' % (group, root, name)
text = text.replace('    </Org>\n</OrgInfo>', '        %s\n    </Org>\n</OrgInfo>' % org, 1)
assert 'OrgName="%s"' % name in text, 'no root group for the video group'
rows = ''.join('    <Video ID="%s" ChannelNo="%s" OrgID="%d" />\n' % (ids[d], c, group)
               for d, c in (e.rsplit(':', 1) for e in entries))
if '</VideoChannelInfo>' in text:
    text = text.replace('</VideoChannelInfo>', rows + '</VideoChannelInfo>', 1)
else:
    text = text.replace('<VideoChannelInfo />', '') + '<VideoChannelInfo>\n' + rows + '</VideoChannelInfo>\n'
open(path, 'w').write(text)
PY
}

# record_world DST: the check's world ($WORLD) copied to DST with the
# recordings of today that the plan on standard input gives (recordworld.py
# says how a plan reads).
record_world() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/recordworld.py" "$WORLD" "$1" "${TODAY:-$(date +%F)}"
}
