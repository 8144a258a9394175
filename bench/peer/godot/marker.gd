# First of all nodes in every frame: the start of the component step.
extends Node

var at := 0


func _init():
	process_priority = -1000000


func _process(_delta):
	at = OS.get_ticks_usec()
