# The root of a workload screen: ready after all its children, it tells the driver.
extends Node


func _ready():
	Driver.screen_ready()
