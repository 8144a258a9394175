# A node that is both an idle hold loader and a back handler, as one script.
extends Node

const REQUIRED_HOLD_TIME := 0.5

var held := false
var held_time := 0.0


func _process(delta):
	if held:
		held_time += delta
		if held_time >= REQUIRED_HOLD_TIME:
			held = false
			held_time = 0.0
			get_tree().change_scene("res://start.tscn")
	if Input.is_action_just_released("escape"):
		get_tree().change_scene("res://start.tscn")
