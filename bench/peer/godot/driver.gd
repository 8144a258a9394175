# Last of all nodes in every frame: runs the workload that PEER_WORKLOAD names, times it,
# prints "RESULT ..." lines (nanoseconds, as bench/peer/run reads them) and quits.
#   startup                      quit in the first frame
#   frame  (PEER_FORM, PEER_K, PEER_HELD)  500 warm-up + 10,000 measured frames of a screen of
#                                K nodes, none, one or all of them held (never long enough)
#   change_to / change_path (K)  one screen change a frame, 50 warm-up + 1000 measured
# PEER_FORM: combined (one script that polls its hold and the back key every frame), split
# (hold scripts and back scripts on separate nodes, polling), idle (the engine's own way:
# processing off until a press, the back key as an input event), or timer (as idle, but the
# hold timed by a SceneTree timer started on press instead of the node's own processing).
extends Node

const WARM_UP_FRAMES := 500
const MEASURED_FRAMES := 10000
const WARM_UP_CHANGES := 50
const MEASURED_CHANGES := 1000

var workload := ""
var form := ""
var held := ""
var k := 0
var packed: PackedScene
var scene_path := ""
var frame := 0
var previous := 0
var requested := 0
var ready_at := 0
var steps := []
var intervals := []
var changes := []


func _init():
	process_priority = 1000000


func _ready():
	if not InputMap.has_action("escape"):
		InputMap.add_action("escape")
	workload = OS.get_environment("PEER_WORKLOAD")
	form = OS.get_environment("PEER_FORM")
	k = int(OS.get_environment("PEER_K"))
	held = OS.get_environment("PEER_HELD")
	if held == "":
		held = "none"
	if workload == "startup":
		return
	if not workload in ["frame", "change_to", "change_path"] or not form in ["combined", "split", "idle", "timer"] \
			or not held in ["none", "one", "all"] or (form == "split" and held != "none"):
		printerr("driver.gd: unknown workload '%s', form '%s' or held '%s'" % [workload, form, held])
		get_tree().quit(2)
		return
	packed = make_screen(k, form)
	if workload == "change_path":
		# The "open by name" form: the engine loads the scene from its path on every change.
		scene_path = "res://screen_%s_%d.tscn" % [form, k]
		var error = ResourceSaver.save(scene_path, packed)
		if error != OK:
			printerr("driver.gd: cannot save %s (error %d)" % [scene_path, error])
			get_tree().quit(2)
			return
		packed = null


func make_screen(count, shape):
	var root = Node.new()
	root.name = "Screen"
	root.set_script(load("res://screen_root.gd"))
	var scripts = [load("res://hold_and_back.gd")]
	if shape == "idle":
		scripts = [load("res://hold_and_back_idle.gd")]
	elif shape == "timer":
		scripts = [load("res://hold_and_back_timer.gd")]
	elif shape == "split":
		scripts = [load("res://hold.gd"), load("res://back.gd")]
	for script in scripts:
		for i in range(count):
			var node = Node.new()
			node.name = "%s%d" % [script.resource_path.get_file().get_basename(), i]
			node.set_script(script)
			root.add_child(node)
			node.owner = root
	var made = PackedScene.new()
	var error = made.pack(root)
	root.free()
	if error != OK:
		printerr("driver.gd: cannot pack the screen (error %d)" % error)
	return made


# Holds that never last long enough: each held step still adds its delta and compares.
func press():
	if held == "none":
		return
	var nodes = get_tree().current_scene.get_children()
	if held == "one":
		nodes = [nodes[0]]
	for node in nodes:
		node.required_hold_time = 1e30
		node.press()


func screen_ready():
	ready_at = OS.get_ticks_usec()


func change():
	requested = OS.get_ticks_usec()
	if workload == "change_path":
		get_tree().change_scene(scene_path)
	else:
		get_tree().change_scene_to(packed)


static func median(values):
	values.sort()
	var n = values.size()
	if n % 2 == 1:
		return float(values[n / 2])
	return (values[n / 2 - 1] + values[n / 2]) / 2.0


func _process(_delta):
	var now = OS.get_ticks_usec()
	match workload:
		"startup":
			print("RESULT startup first_frame_usec %d" % now)
			get_tree().quit()
		"frame":
			# Frame 0 asks for the screen; it is in place from frame 1 on.
			if frame == 0:
				change()
			elif frame == 1:
				press()
			elif frame > WARM_UP_FRAMES:
				steps.append(now - Marker.at)
				intervals.append(now - previous)
			if frame == WARM_UP_FRAMES + MEASURED_FRAMES:
				print("RESULT frame %s %d %.1f %.1f" % [form, k, median(steps) * 1000.0, median(intervals) * 1000.0])
				get_tree().quit()
		"change_to", "change_path":
			# The change asked for in the last frame was carried out at its end.
			if frame > WARM_UP_CHANGES:
				changes.append(ready_at - requested)
			if frame == WARM_UP_CHANGES + MEASURED_CHANGES:
				print("RESULT %s %s %d %.1f" % [workload, form, k, median(changes) * 1000.0])
				get_tree().quit()
			else:
				change()
	previous = now
	frame += 1
