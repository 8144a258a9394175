# A node that is both a hold loader and a back handler, timed the way an engine user writes
# "after half a second of holding": a timer of the scene tree started on press (the engine
# counts it down in its own code), no per-frame processing of the node at all, and the back key
# as an input event.
extends Node

var required_hold_time := 0.5
var timer: SceneTreeTimer = null


func press():
	if timer != null:
		return
	timer = get_tree().create_timer(required_hold_time)
	timer.connect("timeout", self, "_on_hold")


func release():
	if timer != null:
		timer.disconnect("timeout", self, "_on_hold")
		timer = null


func _on_hold():
	timer = null
	get_tree().change_scene("res://start.tscn")


func _unhandled_input(event):
	if event.is_action_released("escape"):
		get_tree().change_scene("res://start.tscn")
