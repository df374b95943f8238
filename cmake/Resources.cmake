# Resource embedding arrives with the platform layer.
