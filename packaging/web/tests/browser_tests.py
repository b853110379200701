#!/usr/bin/python3
"""The web build in a real browser: the unpacked release folder served over HTTP from this
machine and opened in Debian's Chromium, headless, driven through chromium-driver by selenium.

    browser_tests.py FOLDER CASE [HOST_CAPTURE HOST_MUSIC]

Chromium draws WebGL 2 with its software renderer (SwiftShader). The machine's network is
closed, and the browser is told not to reach for it. Each case starts a browser of its own with
a fresh profile, so ctest may run two at once.
"""
import base64
import gzip
import http.server
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image
from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
# One time per scene, and two where scenes overlap (1 and 2, 8 and 9).
FRAME_TIMES = [12000, 22000, 30000, 50000, 69000, 90000, 112000, 132000, 151000, 160500,
               170000, 190000]
# At least this share of each frame's pixels is within this many levels of the Linux build's.
# What is left between them: SwiftShader rounds blending and line coverage a little otherwise
# than llvmpipe, and puts a few edge pixels on the other side of a line's edge.
FRAME_LEVELS = 8
FRAME_TARGET_SHARE = 0.99
# Slow start-ups on a loaded machine (SwiftShader compiles its shaders on the first frame).
WAIT = 120


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# --- the server: the folder as a static web server serves it, with faults on request ---------

class Server:
    """Serves FOLDER on a free port of this machine. `faults` maps a file name to '404' (the
    server answers Not Found) or 'cut' (the full length is announced, half is sent, the
    connection closes)."""

    def __init__(self, folder):
        self.folder = folder
        self.faults = {}
        self.requests = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def end_headers(self):
                # Every test sees the files as they are now, never a cached answer.
                self.send_header('Cache-Control', 'no-store')
                super().end_headers()

            def do_GET(self):
                name = self.path.split('?')[0].lstrip('/') or 'index.html'
                server.requests.append(name)
                fault = server.faults.get(name)
                if fault == '404':
                    self.send_error(404, 'File not found')
                elif fault == 'cut':
                    with open(os.path.join(folder, name), 'rb') as f:
                        data = f.read()
                    self.send_response(200)
                    self.send_header('Content-Type', 'application/octet-stream')
                    self.send_header('Content-Length', str(len(data)))
                    self.end_headers()
                    self.wfile.write(data[:len(data) // 2])
                    self.wfile.flush()
                    self.close_connection = True
                else:
                    super().do_GET()

            def log_message(self, *args):
                pass

        Handler.extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map)
        Handler.extensions_map['.wasm'] = 'application/wasm'
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self.url = 'http://127.0.0.1:%d/' % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()


# --- the browser ------------------------------------------------------------------------------

def start_browser(profile, extra_flags=()):
    options = Options()
    options.binary_location = CHROMIUM
    for flag in ['--headless=new', '--no-sandbox', '--use-angle=swiftshader',
                 '--enable-unsafe-swiftshader', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--no-first-run',
                 '--disable-quic', '--disable-default-apps', '--disable-extensions',
                 '--user-data-dir=' + profile, '--window-size=1280,800', *extra_flags]:
        options.add_argument(flag)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    service = Service(CHROMEDRIVER, log_path=os.devnull)
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_script_timeout(WAIT)
    return driver


def wait_for(driver, script, what, timeout=WAIT):
    """Waits until the script's value is truthy and returns it."""
    try:
        return WebDriverWait(driver, timeout, poll_frequency=0.1).until(
            lambda d: d.execute_script(script))
    except TimeoutException:
        raise Failure('timed out waiting for %s (page state %r, message %r)' % (
            what, driver.execute_script('return window.oskePage && oskePage.state'),
            driver.execute_script('return window.oskePage && oskePage.message')))


def console_errors(driver):
    return [e for e in driver.get_log('browser') if e['level'] == 'SEVERE']


def state(driver):
    return driver.execute_script('return oskePage.state')


def visible(driver, element_id):
    return driver.execute_script('return !document.getElementById(arguments[0]).hidden',
                                 element_id)


def open_ready(driver, url):
    driver.get(url)
    wait_for(driver, "return oskePage.state === 'ready' || oskePage.state === 'failed'",
             'the page to load')
    check(state(driver) == 'ready', 'the page did not get ready: %r' %
          driver.execute_script('return oskePage.message'))


def play(driver):
    driver.find_element(By.ID, 'play').click()
    return wait_for(driver, 'return oskePage.playToFirstFrameMs', 'the first frame')


def press(driver, key):
    # A key as the keyboard sends it, through the browser's input pipeline.
    driver.execute_cdp_cmd('Input.dispatchKeyEvent', {'type': 'keyDown', 'key': key,
                           'code': 'Key' + key.upper(), 'text': key,
                           'windowsVirtualKeyCode': ord(key.upper())})
    driver.execute_cdp_cmd('Input.dispatchKeyEvent', {'type': 'keyUp', 'key': key,
                           'code': 'Key' + key.upper(),
                           'windowsVirtualKeyCode': ord(key.upper())})


def canvas_colours(driver):
    """Distinct colours in the canvas as the page shows it (a screenshot, not a read-back)."""
    shot = Image.open(io.BytesIO(driver.get_screenshot_as_png())).convert('RGB')
    box = driver.execute_script(
        'const r = document.getElementById("canvas").getBoundingClientRect();'
        'return [r.left, r.top, r.right, r.bottom].map(Math.round);')
    scale = shot.width / driver.execute_script('return window.innerWidth')
    crop = shot.crop(tuple(int(v * scale) for v in box))
    return len(set(crop.getdata()))


def sound_figures(driver):
    """(song time the device has taken, the picture's clock, resyncs so far)"""
    return driver.execute_script(
        'const m = oskePage.running; return m ? [m._oske_sound_taken_seconds(),'
        ' m._oske_clock_seconds(), m._oske_sound_resyncs()] : null;')


# --- the cases --------------------------------------------------------------------------------

def case_play(folder, url, profile, **_):
    """Loads without console errors and fetches only its own files; Play starts the sound and
    the picture; q shows the end screen; play again starts anew."""
    driver = start_browser(profile)
    try:
        open_ready(driver, url)
        errors = console_errors(driver)
        check(not errors, 'console errors while loading: %r' % errors)
        entries = driver.execute_script(
            'return performance.getEntries().filter(e => e.entryType === "resource" ||'
            ' e.entryType === "navigation").map(e => [e.name, e.transferSize || 0,'
            ' e.decodedBodySize || 0]);')
        foreign = [e[0] for e in entries if not e[0].startswith(url)]
        check(not foreign, 'the page requested other than its own files: %r' % foreign)
        total = sum(e[2] for e in entries)
        packed = 0
        for name, _, size in entries:
            path = os.path.join(folder, name[len(url):].split('?')[0] or 'index.html')
            with open(path, 'rb') as f:
                packed += len(gzip.compress(f.read(), 9))
            print('fetched %-40s %9d bytes' % (name[len(url):] or '/', size))
        print('fetched in all: %d bytes (%.2f MB); gzip -9 would send %d bytes (%.2f MB)' % (
            total, total / 1e6, packed, packed / 1e6))

        first = play(driver)
        print('Play to first frame: %.0f ms' % first)
        context = driver.execute_script(
            'const c = oskePage.running.SDL2.audioContext; return [c.state, c.sampleRate];')
        print('audio context: %s at %d Hz' % tuple(context))
        check(context[0] == 'running', 'the audio context is %s after Play' % context[0])
        # What SDL's audio callback hands to Web Audio, heard by an analyser beside the output.
        driver.execute_script(
            'const s = oskePage.running.SDL2; const a = s.audioContext.createAnalyser();'
            'a.fftSize = 2048; s.audio.scriptProcessorNode.connect(a); window.testAnalyser = a;'
            'window.testPeak = 0; window.testTimer = setInterval(() => {'
            ' const d = new Float32Array(a.fftSize); a.getFloatTimeDomainData(d);'
            ' for (const v of d) testPeak = Math.max(testPeak, Math.abs(v)); }, 20);')
        taken_before = sound_figures(driver)[0]
        time.sleep(3)
        taken_after, clock, resyncs = sound_figures(driver)
        peak = driver.execute_script('return testPeak')
        print('song taken by the device: %.3f s -> %.3f s; clock %.3f s; %d resyncs; peak %.3f'
              % (taken_before, taken_after, clock, resyncs, peak))
        check(taken_after - taken_before > 2.0, 'the audio callback took too little of the song')
        check(peak > 0.01, 'the audio output is silent (peak %.4f)' % peak)
        colours = canvas_colours(driver)
        print('canvas shows %d distinct colours' % colours)
        check(colours > 50, 'the canvas shows no picture (%d colours)' % colours)
        width = driver.execute_script('return document.getElementById("canvas").width')
        height = driver.execute_script('return document.getElementById("canvas").height')
        print('canvas drawing buffer %d x %d' % (width, height))
        check(abs(width * 9 - height * 16) <= 16, 'the canvas is not 16:9: %d x %d' % (width, height))

        # f: the whole page fullscreen, the canvas following at 16:9; f again: back.
        press(driver, 'f')
        wait_for(driver, 'return document.fullscreenElement && document.fullscreenElement.id ==='
                 ' "stage"', 'fullscreen after f', 20)
        full = wait_for(driver, 'const c = document.getElementById("canvas");'
                        'return c.width !== %d && [c.width, c.height];' % width,
                        'the canvas to follow fullscreen', 20)
        print('fullscreen: canvas drawing buffer %d x %d' % tuple(full))
        check(abs(full[0] * 9 - full[1] * 16) <= 16, 'the fullscreen canvas is not 16:9')
        press(driver, 'f')
        wait_for(driver, 'return !document.fullscreenElement', 'fullscreen to end after f', 20)
        press(driver, 'q')
        wait_for(driver, "return oskePage.state === 'ended'", 'the end screen after q', 20)
        check(visible(driver, 'end'), 'the end screen is not shown')
        driver.find_element(By.ID, 'again').click()
        wait_for(driver, "return oskePage.state === 'running' && oskePage.playToFirstFrameMs",
                 'the second run')
        press(driver, 'q')
        wait_for(driver, "return oskePage.state === 'ended'", 'the end of the second run', 20)
        errors = [e for e in console_errors(driver)]
        check(not errors, 'console errors while playing: %r' % errors)
    finally:
        driver.quit()


def case_timeline_end(folder, url, profile, **_):
    """The demo ends by itself at the end of its timeline (shortened here to 3 s)."""
    driver = start_browser(profile)
    try:
        open_ready(driver, url + '?test_last_frame_ms=3000')
        play(driver)
        began = time.monotonic()
        wait_for(driver, "return oskePage.state === 'ended'", 'the end of the timeline', 60)
        print('ended by itself %.1f s after the first frame' % (time.monotonic() - began))
        check(visible(driver, 'end'), 'the end screen is not shown')
    finally:
        driver.quit()


def run_host_capture(host_capture, host_music, work):
    out = os.path.join(work, 'linux')
    env = dict(os.environ, SDL_VIDEODRIVER='offscreen', LIBGL_ALWAYS_SOFTWARE='1')
    # The fixed path: what the Linux build draws by default on Mesa.
    subprocess.run([host_capture, '--music', host_music, '--renderer', 'fixed', '--frames',
                    ','.join(map(str, FRAME_TIMES)), '--out', out, '--quiet'],
                   check=True, env=env, stdout=subprocess.DEVNULL)
    return out


def case_frames(folder, url, profile, host_capture, host_music, **_):
    """The capture entry draws the frames of oske-capture --frames; they match the Linux
    build's fixed-path frames."""
    work = tempfile.mkdtemp(prefix='oske-web-frames-')
    try:
        linux = run_host_capture(host_capture, host_music, work)
        driver = start_browser(profile)
        try:
            driver.get(url + '?capture=' + ','.join(map(str, FRAME_TIMES)))
            result = wait_for(driver, 'return window.oskeCaptureResult', 'the capture', 600)
        finally:
            driver.quit()
        check('error' not in result, 'the capture failed: %r' % result.get('error'))
        failed = []
        for frame in result['frames']:
            ms = frame['ms']
            web = Image.frombytes('RGB', (result['width'], result['height']),
                                  base64.b64decode(frame['rgb']))
            web.save(os.path.join(work, 'web_%06d.png' % ms))
            ref = Image.open(os.path.join(linux, 'frame_%06d.png' % ms)).convert('RGB')
            check(ref.size == web.size, 'frame %d: sizes differ' % ms)
            a, b = ref.tobytes(), web.tobytes()
            n = len(a) // 3
            within = same = 0
            largest = 0
            for i in range(0, len(a), 3):
                d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
                same += d == 0
                within += d <= FRAME_LEVELS
                largest = max(largest, d)
            share = within / n
            print('frame %6d ms: %6.2f %% of pixels within %d levels (%s 99 %%), %6d further '
                  'apart, %6.2f %% identical, largest difference %d' % (
                      ms, 100 * share, FRAME_LEVELS,
                      'meets' if share >= FRAME_TARGET_SHARE else 'BELOW', n - within,
                      100 * same / n, largest))
            if share < FRAME_TARGET_SHARE:
                failed.append(ms)
        check(not failed, 'frames %r have less than %d %% of their pixels within %d levels of '
              'the Linux build\'s (kept in %s)' % (failed, 100 * FRAME_TARGET_SHARE, FRAME_LEVELS,
                                                  work))
        shutil.rmtree(work)
    except Exception:
        print('frames kept in %s' % work)
        raise


def case_no_webgl2(folder, url, profile, **_):
    """A browser without WebGL 2, or without WebAssembly, gets a plain message."""
    # Chromium can switch WebGL 2 off; a browser without WebAssembly is one whose page finds
    # no WebAssembly object.
    for flag, missing in [('--disable-webgl2', 'WebGL 2'), (None, 'WebAssembly')]:
        driver = start_browser(profile, [flag] if flag else [])
        try:
            if not flag:
                driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                       {'source': 'delete window.WebAssembly;'})
            driver.get(url)
            wait_for(driver, "return oskePage.state === 'failed'", 'the message')
            text = driver.find_element(By.ID, 'message-text').text
            print('without %s: "%s"' % (missing, text))
            check(missing in text, 'the message does not name %s: %r' % (missing, text))
            check(visible(driver, 'message') and not visible(driver, 'start'),
                  'the message is not what the page shows')
        finally:
            driver.quit()


def case_hidden_tab(folder, url, profile, **_):
    """A tab hidden for a while and shown again: frames and sound go on together."""
    driver = start_browser(profile)
    try:
        open_ready(driver, url)
        play(driver)
        driver.execute_script(
            'window.testVisibility = []; document.addEventListener("visibilitychange", () =>'
            ' testVisibility.push([document.visibilityState, performance.now()]));')
        time.sleep(2)
        before = offsets(driver)
        resyncs_before = sound_figures(driver)[2]
        demo_tab = driver.current_window_handle
        driver.switch_to.new_window('tab')
        time.sleep(4)
        driver.switch_to.window(demo_tab)
        driver.execute_cdp_cmd('Page.bringToFront', {})
        wait_for(driver, 'return document.visibilityState === "visible"', 'the tab to show')
        changes = driver.execute_script('return testVisibility')
        print('visibility: %r' % changes)
        check(any(c[0] == 'hidden' for c in changes), 'the tab was never hidden')
        time.sleep(1)
        after = offsets(driver)
        print('sound less picture, before hiding: mean %.1f ms (%.1f ... %.1f); after showing:'
              ' mean %.1f ms (%.1f ... %.1f); %d resyncs meanwhile' % (
                  *before, *after, sound_figures(driver)[2] - resyncs_before))
        check(state(driver) == 'running', 'the demo is %s after the tab showed' % state(driver))
        # In step as on the desktop after a stall: the song is placed at the clock's time on the
        # first frame, and where in the device's buffer cycle that falls decides the offset
        # anew, within one device buffer (4096 frames); a frame's time on top.
        buffer_ms = 1000 * 4096 / driver.execute_script(
            'return oskePage.running.SDL2.audioContext.sampleRate')
        check(abs(after[0] - before[0]) <= 1000 / 60 + buffer_ms,
              'sound and picture are out of step after the tab showed')
        check(canvas_colours(driver) > 50, 'no picture after the tab showed')
    finally:
        driver.quit()


def offsets(driver, seconds=1.0):
    """Song time taken by the audio device less the picture's clock, in ms, over a second:
    (mean, least, most). The device takes a buffer at a time, so single readings jump."""
    values = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        taken, clock, _ = sound_figures(driver)
        values.append(1000 * (taken - clock))
        time.sleep(0.02)
    return sum(values) / len(values), min(values), max(values)


def case_context_loss(folder, url, profile, **_):
    """A lost WebGL context is restored, and the demo draws on."""
    driver = start_browser(profile)
    try:
        open_ready(driver, url)
        play(driver)
        time.sleep(1)
        driver.execute_script(
            'const gl = document.getElementById("canvas").getContext("webgl2");'
            'window.testLose = gl.getExtension("WEBGL_lose_context"); testLose.loseContext();')
        wait_for(driver, 'return document.getElementById("canvas").getContext("webgl2")'
                 '.isContextLost()', 'the context to be lost')
        time.sleep(1)
        clock_lost = sound_figures(driver)[1]
        driver.execute_script('testLose.restoreContext();')
        wait_for(driver, 'return !document.getElementById("canvas").getContext("webgl2")'
                 '.isContextLost()', 'the context to come back')
        time.sleep(2)
        clock_back = sound_figures(driver)[1]
        colours = canvas_colours(driver)
        print('clock %.2f s while lost, %.2f s after; %d colours on the canvas' % (
            clock_lost, clock_back, colours))
        check(state(driver) == 'running', 'the demo is %s after the context came back' %
              state(driver))
        check(clock_back > clock_lost + 1, 'the demo stood still after the context came back')
        check(colours > 50, 'no picture after the context came back (%d colours)' % colours)
        errors = console_errors(driver)
        check(not errors, 'console errors: %r' % errors)
        press(driver, 'q')
        wait_for(driver, "return oskePage.state === 'ended'", 'the end screen after q', 20)
    finally:
        driver.quit()


def case_bad_files(folder, url, profile, server, **_):
    """A soundtrack or program that answers 404 or arrives cut short: a message, no hang."""
    work = tempfile.mkdtemp(prefix='oske-web-bad-')
    driver = start_browser(profile)
    try:
        for name, fault, expected in [('music.xm', '404', '404'),
                                      ('music.xm', 'cut', 'cut short'),
                                      ('oske.wasm', 'cut', 'cut short'),
                                      ('oske.wasm', '404', '404')]:
            server.faults = {name: fault}
            began = time.monotonic()
            driver.get(url)
            wait_for(driver, "return oskePage.state === 'failed'", 'a message', 60)
            text = driver.find_element(By.ID, 'message-text').text
            print('%s %s: "%s" after %.1f s' % (name, fault, text, time.monotonic() - began))
            check(expected in text and name in text, 'the message says %r' % text)
        # A soundtrack that is short on the server itself (its length announced truthfully):
        # the demo's own check refuses it when Play starts it.
        server.faults = {}
        with open(os.path.join(folder, 'music.xm'), 'rb') as f:
            song = f.read()
        short = os.path.join(work, 'short')
        shutil.copytree(folder, short)
        with open(os.path.join(short, 'music.xm'), 'wb') as f:
            f.write(song[:len(song) // 2])
        short_server = Server(short)
        try:
            open_ready(driver, short_server.url)
            driver.find_element(By.ID, 'play').click()
            wait_for(driver, "return oskePage.state === 'failed'", 'a message', 60)
            text = driver.find_element(By.ID, 'message-text').text
            print('music.xm truncated in the folder: "%s"' % text)
            check('truncated' in text, 'the message says %r' % text)
        finally:
            short_server.close()
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)


CASES = {
    'play': case_play,
    'timeline_end': case_timeline_end,
    'frames': case_frames,
    'no_webgl2': case_no_webgl2,
    'hidden_tab': case_hidden_tab,
    'context_loss': case_context_loss,
    'bad_files': case_bad_files,
}


def main():
    folder, case = sys.argv[1], sys.argv[2]
    extra = sys.argv[3:]
    server = Server(folder)
    profile = tempfile.mkdtemp(prefix='oske-web-chromium-')
    try:
        CASES[case](folder=folder, url=server.url, profile=profile, server=server,
                    host_capture=extra[0] if extra else None,
                    host_music=extra[1] if len(extra) > 1 else None)
    except Failure as e:
        print('FAILED: %s' % e)
        return 1
    finally:
        server.close()
        shutil.rmtree(profile, ignore_errors=True)
    print('passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
