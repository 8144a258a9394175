# A node that is both a hold loader and a back handler, written the engine's own way: no
# per-frame processing while nothing holds it, and the back key caught as an input event.
extends Node

var required_hold_time := 0.5
var held := false
var held_time := 0.0


func _ready():
	set_process(false)


func press():
	held = true
	set_process(true)


func _process(delta):
	held_time += delta
	if held_time >= required_hold_time:
		held = false
		held_time = 0.0
		set_process(false)
		get_tree().change_scene("res://start.tscn")


func _unhandled_input(event):
	if event.is_action_released("escape"):
		get_tree().change_scene("res://start.tscn")
