# A node that is both an idle hold loader and a back handler, as one script.
extends Node

var required_hold_time := 0.5
var held := false
var held_time := 0.0


func press():
	held = true


func _process(delta):
	if held:
		held_time += delta
		if held_time >= required_hold_time:
			held = false
			held_time = 0.0
			get_tree().change_scene("res://start.tscn")
	if Input.is_action_just_released("escape"):
		get_tree().change_scene("res://start.tscn")
