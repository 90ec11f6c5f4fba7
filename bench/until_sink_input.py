#!/usr/bin/env python3
"""Watches the sound server PULSE_SERVER names and ends each player as soon as a new stream of it
plays audio, so that whoever times the player from its own start to its exit (a timing harness that
starts it directly, with nothing loaded before its exec) times its start to audio, measured the same
way for any player (it needs no line of the player's own). A stream counts once it is playing audio:
not corked, and with samples written into its buffer; a stream only opened (a probe of the device, a
stream that waits for its first samples) does not. Asks the server for its playback streams every
10 ms over one connection of libpulse's own (starting a pactl for each look cost as much CPU as the
player being timed); this process, started before the players, is the only one that loads libpulse
for the look. The player is ended at once (SIGKILL to its process group when it leads one, as a
command under a timing harness does), so that its own shutdown stays out of the time; what its exit
still adds (the kernel freeing its memory) is printed for each player heard, one line each:

  heard skora-radio-window pid=1234 exit_ms=3.1

Streams already there when the watch starts do not count. Prints "watching" once connected, and
runs until it is ended. Exit status 3 when the sound server cannot be reached.

  bench/until_sink_input.py
"""
import ctypes, os, signal, sys, time
from ctypes import POINTER, Structure, c_char_p, c_int, c_uint8, c_uint32, c_uint64, c_void_p

CHANNELS_MAX = 32


class SampleSpec(Structure):
    _fields_ = [("format", c_int), ("rate", c_uint32), ("channels", c_uint8)]


class ChannelMap(Structure):
    _fields_ = [("channels", c_uint8), ("map", c_int * CHANNELS_MAX)]


class CVolume(Structure):
    _fields_ = [("channels", c_uint8), ("values", c_uint32 * CHANNELS_MAX)]


class SinkInputInfo(Structure):  # pa_sink_input_info
    _fields_ = [("index", c_uint32), ("name", c_char_p), ("owner_module", c_uint32), ("client", c_uint32),
                ("sink", c_uint32), ("sample_spec", SampleSpec), ("channel_map", ChannelMap),
                ("volume", CVolume), ("buffer_usec", c_uint64), ("sink_usec", c_uint64),
                ("resample_method", c_char_p), ("driver", c_char_p), ("mute", c_int), ("proplist", c_void_p),
                ("corked", c_int), ("has_volume", c_int), ("volume_writable", c_int), ("format", c_void_p)]


InfoCallback = ctypes.CFUNCTYPE(None, c_void_p, POINTER(SinkInputInfo), c_int, c_void_p)
CONTEXT_READY, CONTEXT_FAILED, CONTEXT_TERMINATED = 4, 5, 6
OPERATION_RUNNING = 0


class SoundServer:
    def __init__(self):
        pa = ctypes.CDLL("libpulse.so.0")
        for name in ("pa_mainloop_new", "pa_mainloop_get_api", "pa_context_new",
                     "pa_context_get_sink_input_info_list"):
            getattr(pa, name).restype = c_void_p
        pa.pa_mainloop_get_api.argtypes = [c_void_p]
        pa.pa_context_new.argtypes = [c_void_p, c_char_p]
        pa.pa_context_connect.argtypes = [c_void_p, c_char_p, c_int, c_void_p]
        pa.pa_context_get_state.argtypes = [c_void_p]
        pa.pa_context_get_sink_input_info_list.argtypes = [c_void_p, InfoCallback, c_void_p]
        pa.pa_operation_get_state.argtypes = [c_void_p]
        pa.pa_operation_unref.argtypes = [c_void_p]
        pa.pa_mainloop_iterate.argtypes = [c_void_p, c_int, c_void_p]
        pa.pa_proplist_gets.argtypes = [c_void_p, c_char_p]
        pa.pa_proplist_gets.restype = c_char_p
        self.pa = pa
        self.loop = pa.pa_mainloop_new()
        self.context = pa.pa_context_new(pa.pa_mainloop_get_api(self.loop), b"until-sink-input")
        if pa.pa_context_connect(self.context, None, 0, None) < 0:
            raise ConnectionError("no sound server")
        while (state := pa.pa_context_get_state(self.context)) != CONTEXT_READY:
            if state in (CONTEXT_FAILED, CONTEXT_TERMINATED):
                raise ConnectionError("no sound server")
            pa.pa_mainloop_iterate(self.loop, 1, None)
        self.found = []
        self.callback = InfoCallback(self._collect)  # kept: libpulse calls it later

    def _collect(self, _context, info, eol, _userdata):
        if not eol and info:
            stream = info.contents
            pid = self.pa.pa_proplist_gets(stream.proplist, b"application.process.id")
            binary = self.pa.pa_proplist_gets(stream.proplist, b"application.process.binary")
            self.found.append((stream.index, not stream.corked and stream.buffer_usec > 0,
                               int(pid) if pid else None, (binary or b"?").decode(errors="replace")))

    def streams(self):
        """(index, playing audio, process id, program) for each playback stream."""
        self.found = []
        op = self.pa.pa_context_get_sink_input_info_list(self.context, self.callback, None)
        while op and self.pa.pa_operation_get_state(op) == OPERATION_RUNNING:
            self.pa.pa_mainloop_iterate(self.loop, 1, None)
        if op:
            self.pa.pa_operation_unref(op)
        return self.found


def end_player(pid):
    """Ends pid (its process group when it leads one) and returns the milliseconds until it was
    gone or a zombie, its memory freed."""
    start = time.monotonic()
    try:
        if os.getpgid(pid) == pid and pid != os.getpgrp():
            os.killpg(pid, signal.SIGKILL)
        else:
            os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        return 0.0
    while time.monotonic() - start < 5:
        try:
            with open(f"/proc/{pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X"):
                    break
        except OSError:
            break
        time.sleep(0.0005)
    return (time.monotonic() - start) * 1000


def main():
    try:
        server = SoundServer()
    except ConnectionError as error:
        print(f"until_sink_input: {error}", file=sys.stderr)
        return 3
    handled = {index for index, *_ in server.streams()}
    print("watching", flush=True)
    while True:
        for index, playing, pid, binary in server.streams():
            if playing and index not in handled:
                handled.add(index)
                if pid:
                    print(f"heard {binary} pid={pid} exit_ms={end_player(pid):.1f}", flush=True)
                else:
                    print(f"until_sink_input: a stream of {binary} names no process to end", file=sys.stderr)
        time.sleep(0.01)


if __name__ == "__main__":
    sys.exit(main())
