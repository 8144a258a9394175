# A back handler: in the frame in which the back key is released, it opens its screen.
extends Node


func _process(_delta):
	if Input.is_action_just_released("escape"):
		get_tree().change_scene("res://start.tscn")
